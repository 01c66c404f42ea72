// The companions' command lines: the long options, the short ones people
// type first, and what makes a line wrong.
#include "app/tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the parse gives, in words: "--output=out --quiet <in>", "help",
// "wrong: ...".
std::string Parse(std::vector<std::string_view> args) {
  // The first list names the options that take a value, the second the flags. -h and -V are in
  // neither list, yet the parse knows them, as the case "-h and -V" shows.
  ToolArgs got = ParseToolArgs(args, {"--output", "--from"}, {"--quiet", "--substitute"});
  std::string out;
  // A wrong line gives its message alone: whatever was parsed besides it is left out of the
  // string.
  if (!got.wrong.empty()) return out.append("wrong: ").append(got.wrong);
  // The values come out in the order the container holds them, not as typed: --output=a before
  // --from csv is expected as "--from=csv --output=a ".
  for (auto [name, value] : got.values) out.append(name).append("=").append(value).append(" ");
  for (std::string_view flag : got.flags) out.append(flag).append(" ");
  if (got.operand) out.append("<").append(*got.operand).append("> ");
  if (got.help) out.append("help ");
  if (got.version) out.append("version ");
  return out;
}

TEST(ToolArgs, TakesTheShortFormsOfConvention) {
  struct Case {
    const char* what;
    std::vector<std::string_view> args;
    const char* parsed;
  };
  // Each part of an expected string ends in a space, the last one too, because Parse puts one
  // after every part. A "wrong: " string has none.
  const Case cases[] = {
      {"long forms, a value after = or apart", {"--output=a", "--from", "csv", "in"},
       "--from=csv --output=a <in> "},
      {"-o FILE", {"-o", "out", "in"}, "--output=out <in> "},
      {"-oFILE", {"-oout"}, "--output=out "},
      {"flags bundled before -o", {"-qo", "out"}, "--output=out --quiet "},
      {"the value of -o is taken as it is, a dash and all", {"-o", "-q"}, "--output=-q "},
      {"the value of a long option too", {"--output", "--", "x"}, "--output=-- <x> "},
      {"-h and -V", {"-h", "-V"}, "help version "},
      {"- is standard input", {"-"}, "<-> "},
      {"after --, a name that begins with a dash", {"--", "-q"}, "<-q> "},
      {"--help after -- is a name", {"--", "--help"}, "<--help> "},
      {"a short form of an option the program lacks", {"-x"}, "wrong: unknown option -x"},
      {"a bundle with such a letter", {"-qx"}, "wrong: unknown option -qx"},
      {"-o at the end", {"-o"}, "wrong: --output needs a value"},
      {"two inputs", {"a", "b"}, "wrong: one input at most, but a and b are given"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args), c.parsed) << c.what;
}

TEST(ToolArgs, TakesAChoiceInAnyLetterCase) {
  std::vector<std::string_view> args = {"--from", "CSV"};
  ToolArgs parsed = ParseToolArgs(args, {"--from"});
  // The result is the index of the match in the list, so "CSV" gives 2 for "csv".
  EXPECT_EQ(TakeChoice(parsed, "--from", {"text", "json", "csv"}), 2u);
  EXPECT_EQ(parsed.wrong, "");
  args = {"--from", "xml"};
  parsed = ParseToolArgs(args, {"--from"});
  // On a miss the result is 0, which is also the index of "text". Only `parsed.wrong` tells the
  // two apart, so a caller must look at it before using the index.
  EXPECT_EQ(TakeChoice(parsed, "--from", {"text", "json", "csv"}), 0u);
  EXPECT_EQ(parsed.wrong, "--from takes text, json or csv, not xml");
}

}  // namespace
