// The `layout_set` mutation reader: an accepted mutation, written in either form, reads the same.
#include "fuzz_check.h"
#include "layout/layout_records.h"

using namespace voram;
using nlohmann::json;

namespace {

// The forms the web application writes.
json object_form(const layout::LayoutMutation& m) {
  // Each form names its variant in "kind", and that text decides which of the other keys the
  // reader looks for.
  if (auto* tree = std::get_if<layout::LayoutMutation::Tree>(&m.change))
    return {{"kind", "tree"}, {"value", tree->value}, {"baseRevision", tree->base_revision}};
  const auto& panel = std::get<layout::LayoutMutation::PanelState>(m.change);
  return {{"kind", "panelState"}, {"instanceId", panel.instance_id}, {"value", panel.value}};
}

// The array form is positional: the variant name, then the fields in a fixed order. A tree gives
// its value before its base revision, a panel state its instance id before its value. With two of
// them swapped the reader would take one field for the other.
json array_form(const layout::LayoutMutation& m) {
  if (auto* tree = std::get_if<layout::LayoutMutation::Tree>(&m.change))
    return json::array({"tree", tree->value, tree->base_revision});
  const auto& panel = std::get<layout::LayoutMutation::PanelState>(m.change);
  return json::array({"panelState", panel.instance_id, panel.value});
}

bool same(const layout::LayoutMutation& a, const layout::LayoutMutation& b) {
  // Changes of different variants are never the same. Stopping here also keeps the std::get calls
  // on b below from throwing, because from this point b holds the same alternative as a.
  if (a.change.index() != b.change.index()) return false;
  if (auto* tree = std::get_if<layout::LayoutMutation::Tree>(&a.change)) {
    const auto& other = std::get<layout::LayoutMutation::Tree>(b.change);
    return tree->value == other.value && tree->base_revision == other.base_revision;
  }
  const auto& panel = std::get<layout::LayoutMutation::PanelState>(a.change);
  const auto& other = std::get<layout::LayoutMutation::PanelState>(b.change);
  return panel.instance_id == other.instance_id && panel.value == other.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // With exceptions turned off, text that is not JSON gives a discarded value instead of a throw,
  // and the run ends there: the target is the mutation reader, not the JSON parser.
  const json value = json::parse(fuzz::text_of(data, size), nullptr, false);
  if (value.is_discarded()) return 0;
  auto mutation = layout::read_layout_mutation(value);
  if (!mutation) {
    fuzz::check(!mutation.error().empty(), "a refusal says why");
    return 0;
  }
  // Whatever form the input had, the mutation is written in both, so an input in array form also
  // has to survive as an object, and the other way round.
  for (const json& form : {object_form(mutation.value()), array_form(mutation.value())}) {
    // Going through text gives the reader a value fresh from the parser, as with real input, not
    // the one built in memory.
    auto again = layout::read_layout_mutation(json::parse(form.dump()));
    fuzz::check(again.ok(), "a written mutation is accepted");
    fuzz::check(same(again.value(), mutation.value()), "a written mutation reads the same");
  }
  return 0;
}
