import { buildSchema, parse, validate } from "graphql";
import { describe, expect, it } from "vitest";
import * as documents from "./documents";
import schemaText from "../../../tools/fake-service/schema.graphql?raw";

const schema = buildSchema(schemaText);

describe("the catalogue", () => {
  it("holds the 20 queries and 26 mutations", () => {
    const kinds = Object.values(documents).map((text) => /^(query|mutation)\b/.exec(text)?.[1]);
    expect(kinds.filter((k) => k === "query")).toHaveLength(20);
    expect(kinds.filter((k) => k === "mutation")).toHaveLength(26);
  });

  // Validation also fails a document that lacks a fragment it spreads, carries one twice, or
  // carries one it never uses.
  it.each(Object.entries(documents))("%s validates against the service schema", (name, text) => {
    const parsed = parse(text);
    expect(validate(schema, parsed).map((e) => e.message)).toEqual([]);
    const operations = parsed.definitions.filter((d) => d.kind === "OperationDefinition");
    expect(operations.map((o) => o.name?.value)).toEqual([name]);
  });
});
