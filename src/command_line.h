// The command line as one table: every command and option with what it takes, read by the
// parser, the dispatch in main.cpp and the --help text alike, so that the three cannot drift.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DosFiles;
struct CommandLine;

// An option: one of every call (--drive, --printer) or one that belongs to a command.
struct Option {
  std::string_view name = {};   // "--csv-safe"
  std::string_view value = {};  // what it takes as its value ("DATEI"), empty for none
  std::string_view help = {};   // its lines in --help, empty when the command's own lines name it
  // The usage message when it comes without its command; for one of every call, empty.
  std::string_view misplaced = {};
  // A wrong value, named the moment it is met; empty when the value is fine.
  std::string (*refusal)(const std::string& value) = nullptr;
};

// What a headless command runs on: the call, the drives and where the program was started.
struct CommandCall {
  const CommandLine& line;
  DosFiles& files;
  const std::filesystem::path& startDirectory;
  // Standard output as the results may go there (shown safely on a terminal).
  std::ostream& results;
};

// What a command takes after its name and options.
enum class Takes { Nothing, Value, MonthFiles };

struct Command {
  std::string_view name = {};      // "--export"
  std::string_view selector = {};  // the value of name that picks this row ("csv"), or empty
  std::string_view alias = {};     // another spelling ("-h"), or empty
  Takes takes = Takes::Nothing;
  std::string_view value = {};  // with Takes::Value: what it takes ("DATEI.SAL")
  std::string_view usage = {};  // its lines of the synopsis after "saldimora ", or empty
  std::string_view help = {};   // its lines in --help
  std::span<const Option> options = {};
  // A command that only shows something (the help, the version) runs the moment it is met and
  // ends the program with 0; every other one runs after the drives are set up.
  void (*show)(std::ostream& out) = nullptr;
  int (*run)(const CommandCall& call) = nullptr;
};

// The table: the options of every call, the commands in the order --help lists them, and the
// note that follows the last command over month files.
struct CommandTable {
  std::span<const Option> options;
  std::span<const Command> commands;
  std::string_view filesNote;
};

struct CommandLine {
  const Command* command = nullptr;  // nullptr: the program with its screen
  std::string value;                 // the command's value (Takes::Value)
  std::vector<std::pair<const Option*, std::string>> options;  // as given, in order
  std::vector<std::string> monthFiles;

  bool Has(std::string_view option) const;
  // The last value given for the option.
  std::optional<std::string> Value(std::string_view option) const;
  // Every value given for the option, in order.
  std::vector<std::string> Values(std::string_view option) const;
};

// Reads the arguments against the table. A command that only shows something is run when met
// (exit 0); wrong usage is a message on standard error and exit 2.
CommandLine ParseCommandLine(const CommandTable& table, int argc, char** argv);

// The synopsis and the lines of every row, in the table's order.
void WriteUsage(const CommandTable& table, std::ostream& out);

// A wrong call: the message (control bytes escaped) with the pointer to --help, then exit 2.
[[noreturn]] void UsageError(const std::string& message);
