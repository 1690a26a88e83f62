// Build steps that keep the styling runtime off the first screen. `css({...})` calls whose
// arguments are plain literals become the class names they return, so a screen whose styles are
// all static ships none of the atomic-CSS runtime; the token table keeps only the product's own
// colours, the only tokens scripts look up at run time; the built style sheet drops the custom
// properties nothing reads (the preset's whole palette and scales are declared on the root). The
// style sheet is generated from the sources beforehand and the first two steps do not affect it.
import ts from "typescript";

const NOT_STATIC = Symbol("not static");

/**
 * The value of a literal expression (objects, arrays, strings, numbers, booleans, and names of the
 * file's top-level constants holding such literals), else NOT_STATIC.
 */
function literalValue(node, constants) {
  if (ts.isParenthesizedExpression(node) || ts.isAsExpression(node) || ts.isSatisfiesExpression(node)) {
    return literalValue(node.expression, constants);
  }
  if (ts.isIdentifier(node)) {
    const initializer = constants.get(node.text);
    return initializer ? literalValue(initializer, constants) : NOT_STATIC;
  }
  if (ts.isPropertyAccessExpression(node)) {
    const owner = literalValue(node.expression, constants);
    const value =
      owner !== NOT_STATIC && typeof owner === "object" && Object.hasOwn(owner, node.name.text)
        ? owner[node.name.text]
        : NOT_STATIC;
    return value === undefined ? NOT_STATIC : value;
  }
  if (constants.raw && isCssCall(node, constants.names, "raw")) {
    const args = node.arguments.map((arg) => literalValue(arg, constants));
    return args.includes(NOT_STATIC) ? NOT_STATIC : constants.raw(...args);
  }
  if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return node.text;
  if (ts.isNumericLiteral(node)) return Number(node.text);
  if (
    ts.isPrefixUnaryExpression(node) &&
    node.operator === ts.SyntaxKind.MinusToken &&
    ts.isNumericLiteral(node.operand)
  ) {
    return -Number(node.operand.text);
  }
  if (node.kind === ts.SyntaxKind.TrueKeyword) return true;
  if (node.kind === ts.SyntaxKind.FalseKeyword) return false;
  if (ts.isArrayLiteralExpression(node)) {
    const items = node.elements.map((element) => literalValue(element, constants));
    return items.includes(NOT_STATIC) ? NOT_STATIC : items;
  }
  if (ts.isObjectLiteralExpression(node)) {
    const value = {};
    for (const property of node.properties) {
      if (ts.isSpreadAssignment(property)) {
        const spread = literalValue(property.expression, constants);
        if (spread === NOT_STATIC || typeof spread !== "object" || Array.isArray(spread)) return NOT_STATIC;
        Object.assign(value, spread);
        continue;
      }
      if (!ts.isPropertyAssignment(property)) return NOT_STATIC;
      const name = property.name;
      if (!(ts.isIdentifier(name) || ts.isStringLiteral(name) || ts.isNumericLiteral(name))) return NOT_STATIC;
      const item = literalValue(property.initializer, constants);
      if (item === NOT_STATIC) return NOT_STATIC;
      value[name.text] = item;
    }
    return value;
  }
  return NOT_STATIC;
}

/**
 * The file's top-level `const` declarations by name (their initializers), for spreads of shared
 * parts; a name declared again anywhere in the file is left out, as a use might mean the other one.
 */
function topLevelConstants(source) {
  const declared = new Map();
  const count = (node) => {
    if (
      (ts.isVariableDeclaration(node) || ts.isParameter(node) || ts.isBindingElement(node)) &&
      ts.isIdentifier(node.name)
    ) {
      declared.set(node.name.text, (declared.get(node.name.text) ?? 0) + 1);
    }
    ts.forEachChild(node, count);
  };
  count(source);
  const constants = new Map();
  for (const statement of source.statements) {
    if (!ts.isVariableStatement(statement) || !(statement.declarationList.flags & ts.NodeFlags.Const)) continue;
    for (const declaration of statement.declarationList.declarations) {
      const name = declaration.name;
      if (ts.isIdentifier(name) && declaration.initializer && declared.get(name.text) === 1) {
        constants.set(name.text, declaration.initializer);
      }
    }
  }
  return constants;
}

/** Whether `node` calls `css` (or, with `member`, `css.<member>`) under one of its local names. */
function isCssCall(node, names, member) {
  if (!ts.isCallExpression(node)) return false;
  const callee = node.expression;
  if (!member) return ts.isIdentifier(callee) && names.has(callee.text);
  return (
    ts.isPropertyAccessExpression(callee) &&
    callee.name.text === member &&
    ts.isIdentifier(callee.expression) &&
    names.has(callee.expression.text)
  );
}

/** The local names `css` is imported under from the generated styling package. */
function cssImportNames(source) {
  const names = new Set();
  for (const statement of source.statements) {
    if (!ts.isImportDeclaration(statement) || !ts.isStringLiteral(statement.moduleSpecifier)) continue;
    if (!/(^|\/)styled-system\/css(\/index\.mjs)?$/.test(statement.moduleSpecifier.text)) continue;
    const bindings = statement.importClause?.namedBindings;
    if (!bindings || !ts.isNamedImports(bindings)) continue;
    for (const element of bindings.elements) {
      if ((element.propertyName ?? element.name).text === "css") names.add(element.name.text);
    }
  }
  return names;
}

/**
 * The source with every static `css(...)` call replaced by its class string, or null when nothing
 * changed. `css` is the styling package's own function, so the names match the run-time ones.
 */
export function inlineStaticCss(code, fileName, css) {
  if (!code.includes("styled-system/css")) return null;
  const kind = fileName.endsWith(".tsx") || fileName.endsWith(".jsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const source = ts.createSourceFile(fileName, code, ts.ScriptTarget.Latest, true, kind);
  const names = cssImportNames(source);
  if (names.size === 0) return null;
  const constants = Object.assign(topLevelConstants(source), { names, raw: css.raw });
  const replacements = [];
  // Returns nothing: forEachChild stops at the first visitor that returns a value.
  const replace = (node, text) => void replacements.push({ start: node.getStart(source), end: node.getEnd(), text });
  const visit = (node) => {
    if (isCssCall(node, names, "raw")) {
      const value = literalValue(node, constants);
      if (value !== NOT_STATIC) return replace(node, `(${JSON.stringify(value)})`);
    }
    if (isCssCall(node, names)) {
      const args = node.arguments.map((arg) => literalValue(arg, constants));
      if (args.length > 0 && !args.includes(NOT_STATIC)) return replace(node, JSON.stringify(css(...args)));
      // One argument `condition && styles` with static styles: the class names with and without them.
      const conditional = node.arguments.findIndex(
        (arg, i) =>
          args[i] === NOT_STATIC &&
          ts.isBinaryExpression(arg) &&
          arg.operatorToken.kind === ts.SyntaxKind.AmpersandAmpersandToken,
      );
      if (conditional >= 0 && args.filter((arg) => arg === NOT_STATIC).length === 1) {
        const { left, right } = node.arguments[conditional];
        const styles = literalValue(right, constants);
        if (styles !== NOT_STATIC) {
          const without = args.filter((_, i) => i !== conditional);
          const withStyles = args.map((arg, i) => (i === conditional ? styles : arg));
          const condition = code.slice(left.getStart(source), left.getEnd());
          return replace(
            node,
            `((${condition}) ? ${JSON.stringify(css(...withStyles))} : ${JSON.stringify(css(...without))})`,
          );
        }
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  if (replacements.length === 0) return null;
  let out = code;
  for (const { start, end, text } of replacements.reverse()) out = out.slice(0, start) + text + out.slice(end);
  return out;
}

const TOKEN_TABLE = /^const tokens = (\{\n[\s\S]*?\n\})\n/;

/** The generated token module with only the `colors.<name>...` entries of the given colour names. */
export function trimTokenTable(code, colourNames) {
  const table = TOKEN_TABLE.exec(code);
  if (!table) throw new Error("the generated token module has an unexpected shape");
  const kept = Object.fromEntries(
    Object.entries(JSON.parse(table[1])).filter(([key]) => {
      const [category, name] = key.split(".");
      return category === "colors" && colourNames.includes(name);
    }),
  );
  return code.replace(TOKEN_TABLE, () => `const tokens = ${JSON.stringify(kept)}\n`);
}

/**
 * The build step: applies to the app's own sources before any other transform sees them, and to
 * the generated token module. `colourNames` are the product's own top-level colour tokens.
 */
export function staticCss(colourNames) {
  let css;
  return {
    name: "voram-static-css",
    apply: "build",
    enforce: "pre",
    async buildStart() {
      ({ css } = await import(new URL("../styled-system/css/index.mjs", import.meta.url).href));
    },
    transform(code, id) {
      if (/\/styled-system\/tokens\/index\.mjs$/.test(id))
        return { code: trimTokenTable(code, colourNames), map: null };
      if (id.includes("/node_modules/") || !/\.[jt]sx?$/.test(id)) return null;
      const out = inlineStaticCss(code, id, css);
      return out === null ? null : { code: out, map: null };
    },
  };
}
