/*
 * Turns the argument list into a CommandLine by matching each argument against the table's rows,
 * and prints the help text from the same rows. ParseCommandLine goes through the arguments once,
 * from left to right, collecting the command rows, options and month files it meets;
 * CheckCombination judges them together only after the last one. Everything passed around is a
 * pointer or view into the table, so the table has to outlive the result. Wrong usage is not
 * returned to the caller: UsageError ends the process, and the code after each call relies on
 * that.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "platform/terminal_text.h"
#include "version.h"

namespace {

// "a, b und c" (or "oder"): the names as a message lists them.
std::string Listed(const std::vector<std::string_view>& names, std::string_view last) {
  // With "und", the names a, b, c give "a", then ", b" (i + 1 is 2 of 3), then " und c" (i + 1 is
  // 3). A single name comes out bare, and no names give an empty text.
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " " + std::string(last) + " " : ", ";
    text += names[i];
  }
  return text;
}

void AddOnce(std::vector<std::string_view>& names, std::string_view name) {
  for (std::string_view known : names) {
    if (known == name) return;
  }
  names.push_back(name);
}

// The names of the commands that run after the set-up, once each, in the table's order;
// only those over month files when monthFilesOnly.
std::vector<std::string_view> RunNames(const CommandTable& table, bool monthFilesOnly) {
  std::vector<std::string_view> names;
  for (const Command& command : table.commands) {
    // Rows without a run function, those that only show something, are left out.
    if (!command.run || (monthFilesOnly && command.takes != Takes::MonthFiles)) continue;
    AddOnce(names, command.name);
  }
  return names;
}

const Option* FindOption(std::span<const Option> options, std::string_view name) {
  for (const Option& option : options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The command an option belongs to, or nullptr for one of every call.
const Command* OwnerOf(const CommandTable& table, const Option* option) {
  // The comparison is by address, not by name, so the option must be the very element FindOption
  // returned from this table and not a copy of it.
  for (const Command& command : table.commands) {
    for (const Option& own : command.options) {
      if (&own == option) return &command;
    }
  }
  return nullptr;
}

// The options of every call are searched first, then the commands in table order, and the first
// match wins. An option name therefore has to be unique across the whole table.
const Option* OptionNamed(const CommandTable& table, std::string_view name) {
  if (const Option* option = FindOption(table.options, name)) return option;
  for (const Command& command : table.commands) {
    if (const Option* option = FindOption(command.options, name)) return option;
  }
  return nullptr;
}

// The rows a name or alias stands for (several for a command with selectors).
std::vector<const Command*> CommandsNamed(const CommandTable& table, std::string_view arg,
                                          std::string_view name) {
  // The name is compared with the part before "=", the alias with the whole argument: an alias
  // followed by "=x" matches no row here.
  std::vector<const Command*> rows;
  for (const Command& command : table.commands) {
    if (command.name == name || (!command.alias.empty() && command.alias == arg)) {
      rows.push_back(&command);
    }
  }
  return rows;
}

// Wrong combinations, named once the whole line has been read.
void CheckCombination(const CommandTable& table, const std::vector<const Command*>& given,
                      const CommandLine& line) {
  std::vector<std::string_view> names;
  for (const Command* command : given) {
    // Different rows of one name are two selectors of the same command. The same row given twice
    // does not get this far as a pair, because the parser enters it in the list once.
    for (const Command* other : given) {
      if (other != command && other->name == command->name) {
        UsageError(std::string(command->name) + " nur einmal angeben");
      }
    }
    AddOnce(names, command->name);
  }
  if (names.size() > 1) {
    // A command that takes no month files is named first, with all the others it excludes; only
    // when every given command works on month files does the shorter message below apply.
    for (const Command* command : given) {
      if (command->takes == Takes::MonthFiles) continue;
      std::vector<std::string_view> others = RunNames(table, false);
      std::erase(others, command->name);
      UsageError(std::string(command->name) + " nicht zusammen mit " + Listed(others, "oder"));
    }
    UsageError("nur eines von " + Listed(RunNames(table, true), "und"));
  }
  for (const auto& [option, value] : line.options) {
    // At most one row is left by now, and line.command is that row. Without a command, any option
    // that has an owner is misplaced.
    const Command* owner = OwnerOf(table, option);
    if (owner && owner != line.command) UsageError(std::string(option->misplaced));
  }
  const bool takesFiles = line.command && line.command->takes == Takes::MonthFiles;
  if (!takesFiles && !line.monthFiles.empty()) {
    UsageError("unbekannte Angabe " + line.monthFiles.front());
  }
  if (takesFiles && line.monthFiles.empty()) {
    UsageError(std::string(line.command->name) + " braucht mindestens eine Monatsdatei");
  }
}

}  // namespace

bool CommandLine::Has(std::string_view option) const {
  for (const auto& [given, value] : options) {
    if (given->name == option) return true;
  }
  return false;
}

std::optional<std::string> CommandLine::Value(std::string_view option) const {
  // An option given without a value yields an empty string, not nullopt; nullopt means it was not
  // given at all.
  std::optional<std::string> last;
  for (const auto& [given, value] : options) {
    if (given->name == option) last = value;
  }
  return last;
}

std::vector<std::string> CommandLine::Values(std::string_view option) const {
  std::vector<std::string> values;
  for (const auto& [given, value] : options) {
    if (given->name == option) values.push_back(value);
  }
  return values;
}

void UsageError(const std::string& message) {
  std::cerr << "saldimora: " << EscapeControls(message)
            << " (saldimora --help zeigt die Aufrufform)\n";
  // std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
  std::exit(2);
}

CommandLine ParseCommandLine(const CommandTable& table, int argc, char** argv) {
  CommandLine line;
  std::vector<const Command*> given;
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An empty argument and a lone "-" count as month files, as does everything after "--", even
    // with a leading dash.
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      line.monthFiles.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    // "--name=value" gives the value in the same argument, for a row that takes one.
    const std::size_t equals = arg.find('=');
    // Only the first "=" splits: "--printer=a=b" gives the name "--printer" and the value "a=b".
    // Without "=", substr up to npos is the whole argument.
    const std::string name = arg.substr(0, equals);
    const std::optional<std::string> inlineValue =
        equals == std::string::npos ? std::nullopt : std::optional(arg.substr(equals + 1));
    // Taking the value from the next argument advances the loop's i, so call this once per
    // argument. That next argument is not examined, which is how "--printer -" gets its "-". An
    // inline value that is empty ("--name=") counts as given.
    auto value = [&](bool takesValue) -> std::string {
      if (!takesValue && inlineValue) UsageError("unbekannte Angabe " + arg);
      if (!takesValue) return {};
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) UsageError("zu " + name + " fehlt der Wert");
      return argv[++i];
    };

    if (std::vector<const Command*> rows = CommandsNamed(table, arg, name); !rows.empty()) {
      const Command* command = rows.front();
      // The first row decides for all rows of the name whether a value is read, so rows sharing a
      // name must all carry a selector.
      const std::string text = value(!command->selector.empty() || command->takes == Takes::Value);
      if (!command->selector.empty()) {
        command = nullptr;
        std::vector<std::string_view> selectors;
        for (const Command* row : rows) {
          selectors.push_back(row->selector);
          if (row->selector == text) command = row;
        }
        if (!command) {
          UsageError(name + " kennt " + Listed(selectors, "und") + ", nicht " + text);
        }
      }
      // Arguments before this one have already been checked one by one; later ones are never read,
      // and the combination check is skipped.
      if (command->show) {
        command->show(std::cout);
        std::exit(0);
      }
      if (command->takes == Takes::Value) line.value = text;
      // The list keeps each row once, so repeating the same command is accepted; with Takes::Value
      // the last value stands.
      if (std::find(given.begin(), given.end(), command) == given.end()) given.push_back(command);
      line.command = command;
      continue;
    }
    if (const Option* option = OptionNamed(table, name)) {
      std::string text = value(!option->value.empty());
      if (option->refusal) {
        // The check also runs for an option that takes no value, and then gets an empty text.
        if (std::string refusal = option->refusal(text); !refusal.empty()) UsageError(refusal);
      }
      line.options.emplace_back(option, std::move(text));
      continue;
    }
    UsageError("unbekannte Angabe " + arg);
  }
  CheckCombination(table, given, line);
  return line;
}

void WriteUsage(const CommandTable& table, std::ostream& out) {
  const char* lead = "Aufruf: saldimora ";
  for (const Command& command : table.commands) {
    // Skipped before the lead changes, so the first row that has a usage gets "Aufruf:" wherever
    // it stands in the table.
    if (command.usage.empty()) continue;
    out << lead << command.usage << "\n";
    lead = "       saldimora ";
  }
  out << "\n"
         "Kassenbuch im Textmodus: ein Monat je Datei (.SAL), Kontoauszug auf dem Drucker.\n"
         "\n";
  for (const Option& option : table.options) out << option.help;
  // Found in a pass of its own because the note goes out after that command's options. With no
  // command over month files the pointer stays null and the note is not printed.
  const Command* lastOverFiles = nullptr;
  for (const Command& command : table.commands) {
    if (command.takes == Takes::MonthFiles) lastOverFiles = &command;
  }
  for (const Command& command : table.commands) {
    out << command.help;
    for (const Option& option : command.options) out << option.help;
    if (&command == lastOverFiles) out << table.filesNote;
  }
  out << "\n"
         "Exit-Status: 0 fertig, 1 Daten- oder Druckerfehler, 2 falscher Aufruf.\n"
         "\n"
         "Saldimora im Netz: <"
      << PROGRAM_HOMEPAGE
      << ">\n"
         "Fehler melden Sie bitte an <"
      << PROGRAM_BUG_ADDRESS << ">.\n";
}
