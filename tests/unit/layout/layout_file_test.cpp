// The layout file: the strict reader, the writer's exact bytes and the identity-to-file rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "layout/layout_file.h"
#include "layout_test_support.h"

namespace voram::layout {
namespace {

using nlohmann::json;

// "tree revision/panel revision tree-value panel-value", or "default" when the file is invalid.
std::string read_back(const std::string& bytes) {
  // Both the accepting and the refusing tests go through this text, so one comparison covers the
  // two revisions and the two values.
  auto layout = parse_layout_file(bytes);
  if (!layout) return "invalid";
  return std::to_string(layout->tree.revision) + "/" + std::to_string(layout->panel_state.revision) + " " +
         layout->tree.value.dump() + " " + layout->panel_state.value.dump();
}

TEST(LayoutFileReader, AcceptsBothFormsAndSkipsUnknownKeys) {
  // A record may be an object or a [revision, value] pair, and the two can be mixed in one file.
  // Unknown keys are skipped at both levels without a check of what they hold, so the -1 under
  // "old" does no harm. 18446744073709551615 is the largest 64-bit revision. At the nesting limit,
  // the file's object and the record's array add two levels to the 125 arrays. Expected objects
  // show their keys sorted, because the JSON library keeps them so.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"tree":{"revision":9,"value":null},"panel_state":{"revision":4,"value":{}}})", "9/4 null {}"},
      {R"({"panel_state":{"value":{},"revision":4},"tree":{"value":null,"revision":9}})", "9/4 null {}"},
      {R"([[9,null],[4,{}]])", "9/4 null {}"},
      {R"({"tree":[9,null],"panel_state":{"revision":4,"value":{}}})", "9/4 null {}"},
      {" \t\r\n{\"tree\":[1,2],\"panel_state\":[3,{}]} \n\t\r", "1/3 2 {}"},
      {R"({"x":1,"tree":{"revision":9,"value":[1],"old":{"revision":-1}},"panel_state":{"revision":4,"value":{"p":0},"x":[]},"y":null})",
       R"(9/4 [1] {"p":0})"},
      {R"({"tree":[18446744073709551615,{"root":null,"focused":null,"floating":[]}],"panel_state":[0,{}]})",
       R"(18446744073709551615/0 {"floating":[],"focused":null,"root":null} {})"},
      // Repeated keys inside a value, or inside a skipped key, keep the last value.
      {R"({"tree":[1,{"a":1,"a":2}],"panel_state":[0,{"p":1,"p":2}],"x":{"tree":1,"tree":2}})",
       R"(1/0 {"a":2} {"p":2})"},
      // At the nesting limit: 127 levels in all.
      {R"({"tree":[0,)" + testing::nested_arrays(125) + R"(],"panel_state":[0,{}]})",
       "0/0 " + json::parse(testing::nested_arrays(125)).dump() + " {}"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(read_back(bytes), expected) << bytes;
}

TEST(LayoutFileReader, RejectsInvalidFiles) {
  // The cases below that add bytes to this text differ from an accepted file by those bytes alone.
  const std::string valid = R"({"tree":{"revision":9,"value":null},"panel_state":{"revision":4,"value":{}}})";
  // The byte order mark is refused here although the JSON library skips one by itself. A repeated
  // "tree", "revision" or "value" makes the file invalid, unlike repeats inside a value. A
  // revision must be written as an unsigned integer: 1.0 and 1e2 are refused even though they are
  // whole numbers, and 18446744073709551616 is one too large. The panel value must be an object,
  // while a tree value may be null. The last two cases reach 128 levels: 126 arrays plus two
  // around a tree value, 125 plus three around a panel's value.
  const std::string cases[] = {
      "",
      " \n\t",
      "\xef\xbb\xbf" + valid,
      valid + "x",
      valid + valid,
      // The JSON lexer alone would stop at the NUL and take the text before it.
      valid + '\0' + "garbage",
      valid + '\0',
      R"({"tree":[1,null],"tree":[2,null],"panel_state":[0,{}]})",
      R"({"tree":{"revision":1,"revision":2,"value":null},"panel_state":[0,{}]})",
      R"({"tree":{"revision":1,"value":null,"value":2},"panel_state":[0,{}]})",
      R"({"tree":[1,null]})",
      R"({"tree":{"value":null},"panel_state":[0,{}]})",
      R"({"tree":[-1,null],"panel_state":[0,{}]})",
      R"({"tree":[1.0,null],"panel_state":[0,{}]})",
      R"({"tree":[1e2,null],"panel_state":[0,{}]})",
      R"({"tree":[18446744073709551616,null],"panel_state":[0,{}]})",
      R"({"tree":["1",null],"panel_state":[0,{}]})",
      R"({"tree":[1,null],"panel_state":[0,[]]})",
      R"({"tree":[1,null],"panel_state":[0,null]})",
      R"({"tree":[1,null],"panel_state":[0,{}],})",
      R"([[9,null],[4,{}],[1,null]])",
      R"([[9,null]])",
      R"([[9,null,1],[4,{}]])",
      R"({"tree":[1,"\u00e9 ok"],"panel_state":[0,{"p":"bad )"
      "\xff"
      R"("}]})",
      "5",
      R"({"tree":[0,)" + testing::nested_arrays(126) + R"(],"panel_state":[0,{}]})",
      R"({"tree":[0,null],"panel_state":[0,{"p":)" + testing::nested_arrays(125) + R"(}]})",
  };
  for (const auto& bytes : cases) EXPECT_EQ(read_back(bytes), "invalid") << bytes;
}

TEST(LayoutFileWriter, WritesCompactRecordsInOrderWithValuesByKey) {
  IdentityLayout layout;
  // The keys are given out of order on purpose, since the writer must sort them by their bytes,
  // which puts "é" after the ASCII keys. The control character stays escaped in the output, while
  // "é" and the slash are written as they are.
  layout.tree = {3, json::parse(R"({"root":null,"focused":null,"floating":[],"é":"\u0001/"})")};
  layout.panel_state = {18446744073709551615u, json::parse(R"({"p1":{"b":1.5,"a":-2}})")};
  const std::string text = layout_file_text(layout);
  EXPECT_EQ(text, R"({"tree":{"revision":3,"value":{"floating":[],"focused":null,"root":null,"é":"\u0001/"}},)"
                  R"("panel_state":{"revision":18446744073709551615,"value":{"p1":{"a":-2,"b":1.5}}}})");
  // The written text must also pass the strict reader, with the largest revision kept exactly; a
  // detour through a floating point number would change it.
  EXPECT_EQ(read_back(text),
            "3/18446744073709551615 " + layout.tree.value.dump() + " " + layout.panel_state.value.dump());
  // The empty panel value is written as {} and not as null, because the reader refuses a file
  // whose panel value is null.
  EXPECT_EQ(layout_file_text(IdentityLayout{}),
            R"({"tree":{"revision":0,"value":null},"panel_state":{"revision":0,"value":{}}})");
}

TEST(LayoutFilePath, OnlyPlainFileNamesHaveAFile) {
  const Result<std::filesystem::path> folder = std::filesystem::path("/data/layout");
  // These come close to the refused names but are allowed: three dots are an ordinary name, and
  // "CONSOLE", "COM10", "LPT" and "con_x" only resemble device names that Windows reserves.
  const std::string plain[] = {"7f3c9a2e-user", "a.b", "...", "CONSOLE", "COM10", "LPT", "con_x", "Émile", " x"};
  for (const auto& identity : plain) {
    auto path = layout_file_path(folder, identity);
    ASSERT_TRUE(path.ok()) << identity;
    // The suffix is added to the whole identity and replaces nothing, so "a.b" becomes "a.b.json".
    EXPECT_EQ(path.value(), std::filesystem::path("/data/layout") / (identity + ".json"));
  }
  // Besides separators, wildcards and control characters, the list holds the device names of
  // Windows, which count in any letter case, with an extension ("Nul.x") or with a trailing space
  // ("aux "). The last entry ends in a superscript one, which Windows also takes as a port number.
  // The string with a NUL needs its length given, or it would end after the "a".
  const std::string not_plain[] = {"",     ".",          "..",    "a/b",  "a\\b", "a:b",  "a*b",
                                   "a?b",  "a\"b",       "a<b",   "a>b",  "a|b",  "a\tb", std::string("a\0b", 3),
                                   "CON",  "con",        "Nul.x", "aux ", "PRN",  "COM1", "com0",
                                   "lpt9", "COM\xc2\xb9"};
  for (const auto& identity : not_plain) EXPECT_FALSE(layout_file_path(folder, identity).ok()) << identity;
  // The identity is a plain name here, so the error can only be the folder's own, passed on
  // unchanged.
  EXPECT_EQ(layout_file_path(Error{"no folder"}, "user").error(), "no folder");
}

TEST(LayoutFilePath, FollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // The value is copied before the first setenv, because the pointer from getenv may no longer be
  // valid after it.
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  EXPECT_EQ(resolve_layout_folder().value(), std::filesystem::path("/tmp/xdg-data/com.voram.desktop/layout"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  // A relative XDG_DATA_HOME is ignored, so the folder falls back to the one under HOME. Without
  // HOME there is nothing to compare with.
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(resolve_layout_folder().value(), std::filesystem::path(home) / ".local/share/com.voram.desktop/layout");
  }
  // From here the pointer only tells whether the variable was set at all. A variable that was
  // unset is removed again, not left behind as an empty one.
  if (saved)
    ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

TEST(LayoutFileStorage, LoadsWhatItWroteAndTheDefaultForAnythingElse) {
  testing::ScratchFolder scratch;
  // Neither "deep" nor "layout" exists yet, so the write has to create the folders as well.
  const Result<std::filesystem::path> folder = scratch.path() / "deep" / "layout";
  IdentityLayout layout;
  layout.tree = {5, json{{"root", nullptr}}};
  ASSERT_TRUE(write_identity_layout(folder, "u1", layout).ok());
  const auto file = folder.value() / "u1.json";
  // Compared with the full set of permission bits, so the file must be readable and writable by
  // its owner and give nothing to group or others.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(load_identity_layout(folder, "u1").tree.revision, 5u);
  // Only the file itself lies in the folder: no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.value()), {}), 1);

  testing::write_file(folder.value() / "bad.json", "{\"tree\":");
  std::filesystem::create_directories(folder.value() / "folder.json");
  // Opening a pipe for reading normally waits for a writer. A loader that opened it like an
  // ordinary file would hang the test here and never return the default.
  ASSERT_EQ(::mkfifo((folder.value() / "pipe.json").c_str(), 0600), 0);  // nobody ever writes to it
  for (const char* identity : {"missing", "bad", "folder", "pipe", "a/b"}) {
    const IdentityLayout loaded = load_identity_layout(folder, identity);
    // Layouts are compared through their file text, which covers both revisions and both values.
    EXPECT_EQ(layout_file_text(loaded), layout_file_text(IdentityLayout{})) << identity;
  }
  // Loading leaves an invalid file as it was; it is neither deleted nor overwritten with the
  // default.
  EXPECT_EQ(testing::read_file(folder.value() / "bad.json"), "{\"tree\":");
}

// What a write did, step by step, through the durability seam: each call with the file its
// descriptor names at that moment.
struct RecordedCalls {
  // The steps of the three calls share one list, so their order relative to each other can be
  // checked.
  std::vector<std::string> steps;
  std::string written;
  // The lambdas hold a pointer to this object, so it must stay in place while the calls are in
  // use. A copy of the struct would still record into the original.
  platform::DurableCalls calls{
      .write =
          [this](int fd, const void* data, std::size_t size) {
            // The step is noted before the real call, which then runs as usual, so the files on
            // disk change as they would without the recording.
            steps.push_back("write " + name_of(fd));
            written.append(static_cast<const char*>(data), size);
            return ::write(fd, data, size);
          },
      .fsync =
          [this](int fd) {
            steps.push_back("fsync " + name_of(fd));
            return ::fsync(fd);
          },
      .rename =
          [this](const char* from, const char* to) {
            steps.push_back(std::string("rename ") + from + " " + to);
            return ::rename(from, to);
          },
  };
  static std::string name_of(int fd) {
    // On Linux this link names the file the descriptor has open, under its current name. A sync of
    // the data made after the rename would therefore show up under the target's name and not the
    // temporary one.
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
  }
};

TEST(LayoutFileStorage, DataIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  testing::ScratchFolder scratch;
  const Result<std::filesystem::path> folder = scratch.path();
  const auto file = scratch.path() / "u1.json";
  // The same order must hold when no file exists yet and when the second round replaces the file
  // of the first.
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
    IdentityLayout layout;
    layout.tree = {replacing ? 2u : 1u, json{{"root", replacing}}};
    RecordedCalls recorded;
    ASSERT_TRUE(write_identity_layout(folder, "u1", layout, recorded.calls).ok());

    // The data goes to a temporary file beside the target, never into the target itself.
    ASSERT_GE(recorded.steps.size(), 4u);
    const std::string first = recorded.steps.front();
    ASSERT_EQ(first.rfind("write ", 0), 0u) << first;
    // "write " is six characters long; the rest of the step is the path.
    const std::filesystem::path temporary = first.substr(6);
    EXPECT_EQ(temporary.parent_path(), scratch.path());
    EXPECT_NE(temporary, file);
    // The data may take several write calls, so their number is left open: the steps before the
    // last three must all be writes to the temporary file. Four steps mean one write, six mean
    // three.
    std::vector<std::string> expected(recorded.steps.size() - 3, "write " + temporary.string());
    // Without this sync before the rename, a power failure could leave the final name pointing at
    // a file whose data never reached the disk.
    expected.push_back("fsync " + temporary.string());
    expected.push_back("rename " + temporary.string() + " " + file.string());
    // The rename is a change to the folder, so the folder is synced as well; otherwise the new
    // name itself could be lost in a crash.
    expected.push_back("fsync " + scratch.path().string());
    EXPECT_EQ(recorded.steps, expected);
    EXPECT_EQ(recorded.written, layout_file_text(layout));
    EXPECT_EQ(testing::read_file(file), layout_file_text(layout));
  }
}

}  // namespace
}  // namespace voram::layout
