/*
 * Builds the table of built-in commands a page can call, keyed by names such as
 * "plugin:window|center". Each handler receives a BuiltinCall and returns JSON or an error text.
 * Window commands act on the window the call carries, event commands register listeners or send
 * events, and app commands report the application's identity. Commands with arguments go through
 * with_args, which reads and checks them before the handler's body runs; results from window
 * methods are turned into JSON by the answer overloads.
 */
#include "platform/webview/builtins.h"

#include "platform/webview/command_args.h"

namespace voram::platform {

namespace {

// Handed to call_with_args as a function, to turn an error text into this table's result type.
Result<nlohmann::json> fail(std::string text) { return Error{std::move(text)}; }

// A braced list of pairs that each start with a string becomes a JSON object, so position 3, 4
// gives {"x":3,"y":4}.
nlohmann::json to_json(const PhysicalPosition& p) { return {{"x", p.x}, {"y", p.y}}; }
nlohmann::json to_json(const PhysicalSize& s) { return {{"width", s.width}, {"height", s.height}}; }

template <class T>
Result<nlohmann::json> answer(Result<T> value) {
  if (!value) return Error{value.error()};
  // nlohmann's own conversion looks for a two-argument to_json, so the one-argument helpers above
  // have to be called explicitly. The branch is chosen at compile time, and the generic one is not
  // instantiated for these two types.
  if constexpr (std::is_same_v<T, PhysicalPosition> || std::is_same_v<T, PhysicalSize>) {
    return to_json(value.value());
  } else {
    return nlohmann::json(value.value());
  }
}

// An operation without a result answers JSON null on success.
Result<nlohmann::json> answer(Status status) {
  if (!status) return Error{status.error()};
  return nlohmann::json(nullptr);
}

// {"type": "Logical" | "Physical", ...}: the unit of a position or size from a page.
Result<PixelUnit> read_unit(const nlohmann::json& value) {
  auto type = value.find("type");
  if (type == value.end()) return Error{"missing field `type`"};
  // The comparison is exact and also covers values that are not strings: "logical" and 5 both end
  // in the error below, which quotes the value as JSON.
  if (*type == "Logical") return PixelUnit::logical;
  if (*type == "Physical") return PixelUnit::physical;
  return Error{"unknown variant " + type->dump() + ", expected `Logical` or `Physical`"};
}

Result<double> read_number(const nlohmann::json& value, const char* key) {
  auto it = value.find(key);
  if (it == value.end()) return Error{std::string("missing field `") + key + "`"};
  // Integers count as numbers too, so 12 is read as 12.0, while null or "12" is refused.
  if (!it->is_number()) return Error{invalid_type(*it, "f64")};
  return it->get<double>();
}

// Stops at the first bad field, in the order type, x, y. Negative coordinates are accepted, and
// the unit is kept with the numbers rather than converted here.
Result<Position> read_position(const nlohmann::json& value) {
  if (!value.is_object()) return Error{invalid_type(value, "a position")};
  auto unit = read_unit(value);
  if (!unit) return Error{unit.error()};
  auto x = read_number(value, "x");
  if (!x) return Error{x.error()};
  auto y = read_number(value, "y");
  if (!y) return Error{y.error()};
  return Position{unit.value(), x.value(), y.value()};
}

Result<Size> read_size(const nlohmann::json& value) {
  if (!value.is_object()) return Error{invalid_type(value, "a size")};
  auto unit = read_unit(value);
  if (!unit) return Error{unit.error()};
  auto width = read_number(value, "width");
  if (!width) return Error{width.error()};
  auto height = read_number(value, "height");
  if (!height) return Error{height.error()};
  // Zero passes; only a value below it is refused.
  if (width.value() < 0 || height.value() < 0) return Error{"a size cannot be negative"};
  return Size{unit.value(), width.value(), height.value()};
}

// Reads the built-in's arguments with the same readers as the system's own commands.
template <class Handler, class... Readers>
Result<nlohmann::json> with_args(const std::string& command, const BuiltinCall& call, Handler handler,
                                 const Readers&... readers) {
  ArgSource source{command, call.args, false, call.app, &call.window};
  return call_with_args(source, handler, fail, readers...);
}

using Table = std::map<std::string, BuiltinHandler, std::less<>>;

void add_window_builtins(Table& table) {
  // The stored handler copies op but not the reference to table, so it stays valid after this
  // function returns. The return type of op selects the matching answer overload.
  auto window_op = [&table](const std::string& name, auto op) {
    table["plugin:window|" + name] = [op](const BuiltinCall& call) { return answer(op(call.window)); };
  };
  window_op("center", [](Window& w) { return w.center(); });
  window_op("show", [](Window& w) { return w.show(); });
  window_op("close", [](Window& w) { return w.close(); });
  window_op("destroy", [](Window& w) { return w.destroy(); });
  window_op("start_dragging", [](Window& w) { return w.start_dragging(); });
  window_op("inner_position", [](Window& w) { return w.inner_position(); });
  window_op("outer_position", [](Window& w) { return w.outer_position(); });
  window_op("inner_size", [](Window& w) { return w.inner_size(); });
  window_op("outer_size", [](Window& w) { return w.outer_size(); });
  window_op("scale_factor", [](Window& w) { return w.scale_factor(); });
  window_op("is_visible", [](Window& w) { return w.is_visible(); });
  window_op("is_focused", [](Window& w) { return w.is_focused(); });
  window_op("is_fullscreen", [](Window& w) { return w.is_fullscreen(); });
  window_op("is_decorated", [](Window& w) { return w.is_decorated(); });

  // Three outcomes are kept apart: a failed query is an error, no monitor is null, and a monitor
  // is an object whose name may itself be null. The return type is spelled out because the
  // branches return different types.
  table["plugin:window|current_monitor"] = [](const BuiltinCall& call) -> Result<nlohmann::json> {
    auto monitor = call.window.current_monitor();
    if (!monitor) return Error{monitor.error()};
    if (!monitor.value()) return nlohmann::json(nullptr);
    const Monitor& m = *monitor.value();
    return nlohmann::json{{"name", m.name ? nlohmann::json(*m.name) : nlohmann::json(nullptr)},
                          {"position", to_json(m.position)},
                          {"size", to_json(m.size)},
                          {"scaleFactor", m.scale_factor}};
  };
  // calling_window() supplies the Window& and boolean("value") the flag, so the page sends only
  // {"value": true} and cannot name another window here.
  table["plugin:window|set_decorations"] = [](const BuiltinCall& call) {
    return with_args(
        "plugin:window|set_decorations", call, [](Window& w, bool value) { return answer(w.set_decorations(value)); },
        calling_window(), boolean("value"));
  };
  table["plugin:window|set_shadow"] = [](const BuiltinCall& call) {
    return with_args(
        "plugin:window|set_shadow", call, [](Window& w, bool value) { return answer(w.set_shadow(value)); },
        calling_window(), boolean("value"));
  };
  // Expects, for example, {"value": {"type": "Logical", "x": 10, "y": 20}}, which read_position
  // turns into a logical Position of 10, 20 before set_position is called.
  table["plugin:window|set_position"] = [](const BuiltinCall& call) {
    return with_args(
        "plugin:window|set_position", call, [](Window& w, Position value) { return answer(w.set_position(value)); },
        calling_window(), record<Position>("value", read_position));
  };
  table["plugin:window|set_size"] = [](const BuiltinCall& call) {
    return with_args(
        "plugin:window|set_size", call, [](Window& w, Size value) { return answer(w.set_size(value)); },
        calling_window(), record<Size>("value", read_size));
  };
}

void add_event_builtins(Table& table, App& app) {
  // The listener is recorded under the calling window's label and the event name; the page gets
  // null back, not an id. The inner lambda holds call by reference, so it must run before
  // with_args returns.
  table["plugin:event|listen"] = [&app](const BuiltinCall& call) {
    return with_args(
        "plugin:event|listen", call,
        [&app, &call](const std::string& event) -> Result<nlohmann::json> {
          app.add_page_listener(call.window.label(), event);
          return nlohmann::json(nullptr);
        },
        text("event"));
  };
  // Takes the same pair of label and event name as listen, so a page can only address
  // registrations of its own window.
  table["plugin:event|unlisten"] = [&app](const BuiltinCall& call) {
    return with_args(
        "plugin:event|unlisten", call,
        [&app, &call](const std::string& event) -> Result<nlohmann::json> {
          app.remove_page_listener(call.window.label(), event);
          return nlohmann::json(nullptr);
        },
        text("event"));
  };
  table["plugin:event|emit"] = [](const BuiltinCall& call) {
    return with_args(
        "plugin:event|emit", call,
        [&call](const std::string& event) -> Result<nlohmann::json> {
          // The payload may have any JSON type, so it is taken straight from the arguments instead
          // of through a reader. A missing payload and an explicit null give the same event.
          call.app.emit(event, call.args.value("payload", nlohmann::json(nullptr)));
          return nlohmann::json(nullptr);
        },
        text("event"));
  };
  table["plugin:event|emit_to"] = [](const BuiltinCall& call) {
    return with_args(
        "plugin:event|emit_to", call,
        [&call](const std::string& target, const std::string& event) -> Result<nlohmann::json> {
          call.app.emit_to(target, event, call.args.value("payload", nlohmann::json(nullptr)));
          return nlohmann::json(nullptr);
        },
        text("target"), text("event"));
  };
}

void add_app_builtins(Table& table, App& app) {
  // The unnamed parameter shows that the answer depends neither on the arguments nor on the
  // calling window. The text is copied into the JSON value.
  table["plugin:app|name"] = [&app](const BuiltinCall&) -> Result<nlohmann::json> {
    return nlohmann::json(std::string(app.context().product_name));
  };
  table["plugin:app|version"] = [&app](const BuiltinCall&) -> Result<nlohmann::json> {
    return nlohmann::json(std::string(app.context().version));
  };
  table["plugin:app|identifier"] = [&app](const BuiltinCall&) -> Result<nlohmann::json> {
    return nlohmann::json(std::string(app.context().identifier));
  };
}

}  // namespace

// The event and app handlers keep a reference to app, so app must outlive the returned table and
// every copy of it. The std::less<> comparator allows lookup by string_view without building a
// std::string.
std::map<std::string, BuiltinHandler, std::less<>> core_builtins(App& app) {
  Table table;
  add_window_builtins(table);
  add_event_builtins(table, app);
  add_app_builtins(table, app);
  return table;
}

}  // namespace voram::platform
