// The `mutation` argument of `layout_set`: both forms and the reader's exact error texts.
#include <gtest/gtest.h>

#include <string>

#include "layout/layout_records.h"
#include "layout_test_support.h"

namespace voram::layout {
namespace {

using nlohmann::json;

TEST(LayoutMutationReader, ReadsBothFormsOfEachVariant) {
  struct Case {
    std::string input;
    std::string expected;  // tree: value and base revision; panel: instance id and value
  };
  // In the object form the order of the keys is free and unknown ones such as "note" are skipped;
  // in the array form the position gives the meaning. A null value counts as present in both,
  // unlike a missing one. The largest 64-bit revision must come through without loss.
  const Case cases[] = {
      {R"({"kind":"tree","value":null,"baseRevision":3,"note":1})", "tree null 3"},
      {R"({"baseRevision":0,"value":{"b":1,"a":[]},"kind":"tree"})", R"(tree {"a":[],"b":1} 0)"},
      {R"(["tree",{"root":null},18446744073709551615])", R"(tree {"root":null} 18446744073709551615)"},
      {R"({"kind":"panelState","instanceId":"p1","value":{"scroll":4}})", R"(panel p1 {"scroll":4})"},
      {R"(["panelState","p1",null])", "panel p1 null"},
  };
  for (const auto& c : cases) {
    auto read = read_layout_mutation(json::parse(c.input));
    ASSERT_TRUE(read.ok()) << c.input << ": " << read.error();
    std::string described;
    // The mutation is flattened to one line of text so that a single comparison covers the variant
    // and both of its fields.
    if (auto* tree = std::get_if<LayoutMutation::Tree>(&read.value().change)) {
      described = "tree " + tree->value.dump() + " " + std::to_string(tree->base_revision);
    } else {
      auto& panel = std::get<LayoutMutation::PanelState>(read.value().change);
      described = "panel " + panel.instance_id + " " + panel.value.dump();
    }
    EXPECT_EQ(described, c.expected) << c.input;
  }
}

TEST(LayoutMutationReader, RejectsWithTheReadersTexts) {
  // The texts also fix the order of the checks: first the variant, then the types of the fields
  // that are present, then the missing ones. When several are missing, a tree names `value` first
  // and a panel state `instanceId`. In the array form the length leaves out the variant name, so
  // ["tree",{}] has length 1, and surplus elements are reported only once the fields themselves
  // are valid. 18446744073709551616 does not fit 64 bits, so the parser makes it a floating point
  // number, and the text shows it rounded.
  const std::pair<std::string, std::string> cases[] = {
      {R"({})", "missing field `kind`"},
      {R"([])", "missing field `kind`"},
      {R"({"kind":"floating"})", "unknown variant `floating`, expected `tree` or `panelState`"},
      {R"(["Tree",null,0])", "unknown variant `Tree`, expected `tree` or `panelState`"},
      {R"({"kind":5})", "invalid type: integer `5`, expected variant identifier"},
      {R"([null,null,0])", "invalid type: unit value, expected variant identifier"},
      {R"(5)", "invalid type: integer `5`, expected internally tagged enum LayoutMutation"},
      {R"("tree")", R"(invalid type: string "tree", expected internally tagged enum LayoutMutation)"},
      {R"(null)", "invalid type: unit value, expected internally tagged enum LayoutMutation"},
      {R"({"kind":"tree","baseRevision":1})", "missing field `value`"},
      {R"({"kind":"tree"})", "missing field `value`"},
      {R"({"kind":"tree","value":1})", "missing field `baseRevision`"},
      {R"({"kind":"panelState","value":1})", "missing field `instanceId`"},
      {R"({"kind":"panelState","instanceId":"p"})", "missing field `value`"},
      // A field of the wrong type is reported before a missing one.
      {R"({"kind":"tree","baseRevision":"3"})", R"(invalid type: string "3", expected u64)"},
      {R"({"kind":"tree","value":1,"baseRevision":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"kind":"tree","value":1,"baseRevision":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"kind":"tree","value":1,"baseRevision":1e2})", "invalid type: floating point `100.0`, expected u64"},
      {R"({"kind":"tree","value":1,"baseRevision":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"kind":"tree","value":1,"baseRevision":null})", "invalid type: unit value, expected u64"},
      {R"({"kind":"tree","value":1,"baseRevision":[1]})", "invalid type: sequence, expected u64"},
      {R"({"kind":"tree","value":1,"baseRevision":{}})", "invalid type: map, expected u64"},
      {R"({"kind":"panelState","instanceId":7,"value":1})", "invalid type: integer `7`, expected a string"},
      {R"(["panelState",true,1])", "invalid type: boolean `true`, expected a string"},
      {R"(["tree",{}])", "invalid length 1, expected struct variant LayoutMutation::Tree with 2 elements"},
      {R"(["tree"])", "invalid length 0, expected struct variant LayoutMutation::Tree with 2 elements"},
      {R"(["panelState","p1"])",
       "invalid length 1, expected struct variant LayoutMutation::PanelState with 2 elements"},
      {R"(["tree",null,1,2])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["tree",null,"1",2])", R"(invalid type: string "1", expected u64)"},
      {R"({"kind":"panelState","instanceId":"a\"b\n","value":1,"x":0})", "ok"},
      {R"({"kind":"tree","value":1,"baseRevision":"a\"\\\n\u0001"})",
       R"(invalid type: string "a\"\\\n\u{1}", expected u64)"},
  };
  for (const auto& [input, expected] : cases) {
    auto read = read_layout_mutation(json::parse(input));
    // An accepted input stands as "ok", so the one case that must pass, an instance id with a
    // quote and a line break, can share the table with the refusals.
    EXPECT_EQ(read.ok() ? "ok" : read.error(), expected) << input;
  }
}

// A value nested deeper than the file reader allows has to be refused when it is set. If it were
// accepted, it would be written to a file that the next start reads as invalid, and the whole
// layout of that identity would fall back to the default.
TEST(LayoutMutationReader, HoldsValuesToTheNestingTheFileCanStore) {
  // The file wraps a tree value in two levels and a panel's value in three; 127 in all.
  const std::pair<std::string, bool> cases[] = {
      {R"({"kind":"tree","baseRevision":0,"value":)" + testing::nested_arrays(125) + "}", true},
      {R"({"kind":"tree","baseRevision":0,"value":)" + testing::nested_arrays(126) + "}", false},
      {R"({"kind":"panelState","instanceId":"p","value":)" + testing::nested_arrays(124) + "}", true},
      {R"({"kind":"panelState","instanceId":"p","value":)" + testing::nested_arrays(125) + "}", false},
  };
  // Each variant is tried on both sides of its limit: 125 + 2 and 124 + 3 make 127 levels and
  // pass, 126 + 2 and 125 + 3 make 128 and fail.
  for (const auto& [input, accepted] : cases) {
    auto read = read_layout_mutation(json::parse(input));
    // The length is printed and not the input itself, which would be a long run of brackets.
    EXPECT_EQ(read.ok() ? "ok" : read.error(), accepted ? "ok" : "recursion limit exceeded") << input.size();
  }
}

}  // namespace
}  // namespace voram::layout
