// The PDF destinations and the time-out, read back with the tools that read PDFs (pdftotext,
// pdfinfo from poppler-utils).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "files/change_log_file.h"
#include "ledger/month_format.h"
#include "platform/cp437.h"
#include "platform/printer/printer_device.h"
#include "platform/process/termination.h"
#include "shell/statement.h"
#include "support/capture_printer.h"
#include "support/months.h"
#include "support/test_program.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// Collects what the command writes to its standard output. The exit status is dropped and a failed
// popen gives an empty string, so a missing tool shows up as a text that does not match.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// Quoted for the shell; the path must not hold a single quote itself.
std::string Q(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pages of text lines with the blanks between words made one and empty lines left out: what
// survives the trip through a PDF whatever the tool makes of the spacing.
std::vector<std::vector<std::string>> Pages(const std::string& utf8) {
  // Starts with one open page, and a form feed opens the next. "a  b\n\n\fc\n\f" gives {"a b"} and
  // {"c"}: the empty line is left out, and the empty page after the last form feed is taken off at
  // the end. Empty pages between others stay, so a page too many in the middle is still noticed.
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  auto endLine = [&] {
    std::string words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words += (words.empty() ? "" : " ") + w;
    if (!words.empty()) pages.back().push_back(words);
    line.clear();
  };
  for (char c : utf8) {
    if (c == '\n') {
      endLine();
    } else if (c == '\f') {
      endLine();
      pages.emplace_back();
    } else {
      line += c;
    }
  }
  endLine();
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// The statement's text as a person reads it on paper: the escape sequences it sends and every
// other control byte but line and page ends removed, code page 437 decoded.
std::string PrintedText(std::string job) {
  // The sequences must go whole before the loop below drops control bytes: that loop would take
  // out just the escape byte and leave "(s1Q" standing as text.
  for (const char* sequence : {"\x1B(s1Q", "\x1B(s5H", "\x1B(s10H", "\x1B@",
                               "\x1B"
                               "E"}) {
    for (std::size_t at; (at = job.find(sequence)) != std::string::npos;) {
      job.erase(at, std::string_view(sequence).size());
    }
  }
  std::string text;
  for (char c : job) {
    if (c == '\n' || c == '\f') {
      text += c;
    } else if (static_cast<unsigned char>(c) >= 32) {
      text += cp437::GlyphUtf8(static_cast<unsigned char>(c));
    }
  }
  return text;
}

// Odd entries are positive and even ones negative: number 3 is 3702, number 4 is -200. The day is
// i % 28 + 1, so 27 gives 28 and 28 gives 1, a valid day in any month.
void LoadMonth(Ledger& l, int count) {
  std::vector<EnteredBooking> entries;
  for (int i = 1; i <= count; ++i) {
    entries.push_back({(i % 2 ? 1234 : -50) * i, static_cast<int16_t>(i % 28 + 1),
                       std::string("Brötchen Nr. "_cp) + std::to_string(i)});
  }
  l = MonthOf({"Haushalt", 3, std::string("März"_cp), "1993", 900}, entries);
}

// GoogleTest builds a new fixture for each test, so each has its own TestProgram; files are named
// below its root.
class PdfPrinter : public ::testing::Test {
 protected:
  TestProgram t;
  fs::path Path(const std::string& name) const { return t.root / name; }
};

}  // namespace

TEST_F(PdfPrinter, StatementOfEachPrinterTypeReadsBackAsItsLinesOnA4Pages) {
  for (int printerType : {1, 2, 3, 0}) {
    SCOPED_TRACE("printer type " + std::to_string(printerType));
    const fs::path out = Path("AUSZUG.Pdf");
    auto port = MakePrinterPort(out.string());
    Program p(Platform{t.console, *t.files, *port, t.clock});
    LoadMonth(p.ledger, 29);  // two pages
    p.settings.printerType = static_cast<int16_t>(printerType);
    p.settings.topMarginText = "2";
    ASSERT_TRUE(PrintLoadedStatement(p));

    // The bytes for a printer, made from the same program state, serve as the expected text; both
    // sides go through Pages, as the PDF tool sets its own spacing.
    const std::string job = StatementBytes(p);
    const std::string text = Output("pdftotext -layout " + Q(out) + " -");
    EXPECT_EQ(Pages(text), Pages(PrintedText(job)));

    const std::string info = Output("pdfinfo " + Q(out));
    // A page of the job ends in a form feed, so their number is the page count the PDF has to
    // state.
    const auto formFeeds = std::count(job.begin(), job.end(), '\f');
    EXPECT_NE(info.find("Pages:           " + std::to_string(formFeeds) + "\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Kontoabrechnung März 1993\n"), std::string::npos) << info;
    EXPECT_NE(info.find("CreationDate:"), std::string::npos) << info;
  }
  // Each job replaced the file; nothing of the temporary files is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(t.root)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"AUSZUG.Pdf"});
}

// The PDF statement of a month from its file ends in the head of the month's log; the printer
// types' bytes for a printer get no such line.
TEST_F(PdfPrinter, TheLastPageOfAPdfStatementPrintsTheChainHeadOfTheMonth) {
  Ledger month;
  LoadMonth(month, 29);
  const std::string bytes = MonthFileBytes(month);
  const std::string hash = Sha256Hex(bytes);
  LogTail tail;
  // ChainedLines moves tail on as it writes, so the expected head can be read from tail.lastHash
  // only after this call.
  const std::string log = ChainedLines(
      tail, SaveRecords(LogTail{}, std::nullopt, "", month, "MAI94.SAL", hash), "z", "anna");
  // One letter in another case keeps the length of the log but no longer fits the hash chained to
  // it.
  std::string changed = log;
  changed[changed.find("Haushalt")] = 'h';
  struct Case {
    const char* name;
    std::optional<std::string> log;
    std::string head;
  };
  const Case cases[] = {
      {"a log whose chain holds", log, tail.lastHash.substr(0, 16)},
      {"a log changed by hand", changed, "unterbrochen"},
      {"no log", std::nullopt, "keine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Path("MAI94.SAL"), std::ios::binary) << bytes;
    // Removed first, or the case without a log would find the changed one of the case before.
    fs::remove(Path("MAI94.LOG"));
    if (c.log) std::ofstream(Path("MAI94.LOG"), std::ios::binary) << *c.log;
    const fs::path out = Path("AUSZUG.PDF");
    auto port = MakePrinterPort(out.string());
    Program p(Platform{t.console, *t.files, *port, t.clock});
    p.ledger = month;
    // Ties the ledger to the month file on disk and its hash; the log lies beside that file under
    // the same base name.
    p.monthOrigin = MonthOrigin{Path("MAI94.SAL"), hash, {}};
    ASSERT_TRUE(PrintLoadedStatement(p));
    const auto pages = Pages(Output("pdftotext -layout " + Q(out) + " -"));
    ASSERT_EQ(pages.size(), 2u);
    const auto& last = pages.back();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), "Kette: " + c.head);
    for (const std::string& line : pages.front()) EXPECT_EQ(line.find("Kette"), std::string::npos);

    // The same ledger and origin sent to a plain printer must give exactly StatementBytes, with no
    // line about the chain.
    CapturePrinter printer;
    Program plain(Platform{t.console, *t.files, printer, t.clock});
    plain.ledger = month;
    plain.monthOrigin = p.monthOrigin;
    ASSERT_TRUE(PrintLoadedStatement(plain));
    EXPECT_EQ(printer.bytes, StatementBytes(plain));
  }
}

TEST_F(PdfPrinter, FileIsReplacedWholeThroughALinkAndAFailedJobLeavesTheOldOne) {
  fs::create_directories(Path("ablage"));
  std::ofstream(Path("ablage/alt.pdf")) << "alt";
  fs::create_symlink(Path("ablage/alt.pdf"), Path("LINK.PDF"));
  auto port = MakePrinterPort(Path("LINK.PDF").string());
  ASSERT_EQ(port->BeginJob("Titel"), 0);
  EXPECT_EQ(Read(Path("ablage/alt.pdf")), "alt") << "replaced only at the end of the job";
  EXPECT_EQ(port->Write("Seite\r\n\f"), 0);
  EXPECT_EQ(port->EndJob(), 0);
  // The link itself must survive: the new PDF takes the place of the file it points to, and the
  // count below shows no temporary file left in that folder.
  EXPECT_TRUE(fs::is_symlink(Path("LINK.PDF")));
  EXPECT_EQ(Read(Path("ablage/alt.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(Output("pdftotext " + Q(Path("LINK.PDF")) + " -"), "Seite\n\n\f");
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("ablage")), fs::directory_iterator()), 1);

  // A folder that is not there cannot take the job: not responding, as for the raw file.
  auto missing = MakePrinterPort(Path("fehlt/OUT.PDF").string());
  // The failure is reported once, by BeginJob; ending a job that did not begin gives 0.
  EXPECT_EQ(missing->BeginJob("Titel"), 24);
  EXPECT_EQ(missing->EndJob(), 0);
}

TEST_F(PdfPrinter, CommandGetsThePdfAndItsFailureIsStill57) {
  const fs::path out = Path("piped.pdf");
  auto port = MakePrinterPort("pdf|cat > " + Q(out));
  ASSERT_EQ(port->BeginJob("Kontoabrechnung Mai 1993"), 0);
  // The escape sequences must not turn up as text in the PDF. The literal is split before "E"
  // because E is a hex digit and would otherwise be read as part of \x1B.
  EXPECT_EQ(port->Write("\x1B(s1Q\x1B(s5HTitel\x1B(s10H\r\nZeile\r\n\f\x1B"
                        "E"),
            0);
  EXPECT_EQ(port->EndJob(), 0);
  EXPECT_EQ(Pages(Output("pdftotext -layout " + Q(out) + " -")),
            (std::vector<std::vector<std::string>>{{"Titel", "Zeile"}}));

  // The command takes its whole input, so the write succeeds and the exit status 3 can show only
  // at EndJob.
  auto failing = MakePrinterPort("pdf|cat > /dev/null; exit 3");
  ASSERT_EQ(failing->BeginJob("Titel"), 0);
  EXPECT_EQ(failing->Write("Zeile\r\n"), 0);
  EXPECT_EQ(failing->EndJob(), 57);
}

namespace {

// Whether the process is gone (a zombie left to its new parent counts as gone).
bool Gone(pid_t pid) {
  // The state letter in /proc/<pid>/stat follows the command name in brackets. The last ')' is
  // sought because the name may hold one itself: in "4711 (sh) Z 1" it is at 8 and the state at
  // 10. A file that cannot be read means the process is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all;
  if (!std::getline(stat, all)) return true;
  std::size_t close = all.rfind(')');
  return close != std::string::npos && all.size() > close + 2 && all[close + 2] == 'Z';
}

// The shell creates the file before it writes the number into it, so wait for the whole line.
pid_t PidIn(const fs::path& file) {
  // Waits up to about 5 seconds, 500 times 10 ms, and gives 0 if no number came. A getline that
  // stops at the end of the file instead of a line end sets eof, so half a number is not taken.
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(file);
    std::string line;
    if (in && std::getline(in, line) && !in.eof()) return static_cast<pid_t>(std::stol(line));
    std::this_thread::sleep_for(milliseconds(10));
  }
  return 0;
}

}  // namespace

TEST_F(PdfPrinter, DestinationsThatTakeNothingDoNotRespondWithinTheTimeOut) {
  const milliseconds timeout{300};
  const fs::path fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // The codes show where the time-out strikes: a raw FIFO as it is opened, a raw command once its
  // pipe is full, and the PDF commands not before EndJob. The steps after a reported time-out must
  // not wait a second time.
  struct Case {
    const char* what;
    std::string destination;
    int begin, write, end;
  } cases[] = {
      {"a FIFO nobody reads", fifo.string(), 24, 57, 0},
      {"a command that never reads, raw", "|sleep 1000", 0, 24, 0},
      {"a command that never reads, PDF", "pdf|sleep 1000", 0, 0, 24},
      {"a PDF FIFO nobody reads", "pdf|cat > " + Q(fifo), 0, 0, 24},
  };
  for (const Case& c : cases) {
    auto port = MakePrinterPort(c.destination, true, timeout);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->BeginJob("Titel"), c.begin) << c.what;
    // More than a pipe holds for the raw command, so that its pipe fills up.
    EXPECT_EQ(port->Write(std::string(c.write == 24 ? 1 << 20 : 100, 'x')), c.write) << c.what;
    EXPECT_EQ(port->EndJob(), c.end) << c.what;
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the port did wait; the upper one that it did not wait for the
    // sleeping command.
    EXPECT_GE(took, timeout) << c.what;
    EXPECT_LT(took, milliseconds(3000)) << c.what;
  }
}

TEST_F(PdfPrinter, ACommandGivenUpIsEndedWithEverythingItStarted) {
  const fs::path shellPid = Path("sh.pid"), childPid = Path("child.pid");
  // Takes the job, then neither reads nor ends; its child ignores SIGTERM.
  auto port = MakePrinterPort("|echo $$ > " + Q(shellPid) + "; (trap '' TERM; exec sleep 1000) & " +
                                  "echo $! > " + Q(childPid) + "; wait",
                              true, milliseconds(300));
  ASSERT_EQ(port->BeginJob("Titel"), 0);
  EXPECT_EQ(port->Write("Zeile\r\n"), 0);
  pid_t shell = PidIn(shellPid), child = PidIn(childPid);
  ASSERT_GT(shell, 0);
  ASSERT_GT(child, 0);
  EXPECT_EQ(port->EndJob(), 24);
  EXPECT_TRUE(Gone(shell));
  // The child is no child of this process, and its end may show a moment later, so it is polled
  // for up to a second; the shell must be gone as soon as EndJob returns.
  for (int i = 0; i < 100 && !Gone(child); ++i) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_TRUE(Gone(child));

  // The same when the job is dropped half way (the program ends on a fatal error).
  auto dropped = MakePrinterPort("|echo $$ > " + Q(shellPid) + ".2; exec sleep 1000");
  // The ".2" gives this run a file of its own, so PidIn cannot pick up the first shell's number.
  // With exec the sleep keeps the process number the shell wrote.
  ASSERT_EQ(dropped->BeginJob("Titel"), 0);
  pid_t second = PidIn(shellPid.string() + ".2");
  ASSERT_GT(second, 0);
  // Destroying the port in the middle of a job has to end the command, with no EndJob called.
  dropped.reset();
  EXPECT_TRUE(Gone(second));
}

TEST_F(PdfPrinter, ATerminationNotedDuringAJobEndsTheCommandAndUnwinds) {
  const fs::path shellPid = Path("sh.pid");
  auto port = MakePrinterPort("|echo $$ > " + Q(shellPid) + "; exec sleep 1000");
  ASSERT_EQ(port->BeginJob("Titel"), 0);
  EXPECT_EQ(port->Write("Zeile\r\n"), 0);
  pid_t shell = PidIn(shellPid);
  ASSERT_GT(shell, 0);
  termination::Note(SIGTERM);  // as the console's handler does
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(port->EndJob(), TerminatedBySignal);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000)) << "not the time-out";
  // The noted signal outlasts the port; left standing, it would also reach jobs of later tests in
  // this process.
  termination::Reset();
  EXPECT_TRUE(Gone(shell));
}

TEST_F(PdfPrinter, ASlowButSteadyPrinterIsNeverCutOff) {
  const fs::path fifo = Path("langsam");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::size_t received = 0;
  // Must run before BeginJob, which waits for a reader at the FIFO. The late start of 150 ms and
  // the pauses of 50 ms both stay below the time-out of 250 ms.
  std::thread printer([&] {
    std::this_thread::sleep_for(milliseconds(150));  // switched on a little late
    int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
      received += static_cast<std::size_t>(n);
      std::this_thread::sleep_for(milliseconds(50));
    }
    ::close(fd);
  });
  // A job five times the time-out long in all, but no pause between two bytes taken is.
  auto port = MakePrinterPort(fifo.string(), true, milliseconds(250));
  // Checked with EXPECT, not ASSERT: an early return would destroy a thread not yet joined, which
  // ends the whole program.
  EXPECT_EQ(port->BeginJob("Titel"), 0);
  // A read takes 65536 bytes at most, so there are at least 24 pauses of 50 ms: 1200 ms and the
  // late start make 1350 ms, over five times the time-out.
  EXPECT_EQ(port->Write(std::string(24 * 65536, 'x')), 0);
  EXPECT_EQ(port->EndJob(), 0);
  printer.join();
  // Read only after join, so the two threads do not touch the count at the same time.
  EXPECT_EQ(received, 24u * 65536);
}

TEST(PrinterTimeout, FromTheEnvironmentInSecondsOtherwiseThirty) {
  // A value that is empty, not positive or not wholly a number gives 30 seconds. "0.0001" would be
  // a tenth of a millisecond and becomes 1, not 0; "1e9" and "1e400", which is beyond a double,
  // are held to 86400000 ms, one day.
  struct Case {
    const char* value;
    long long ms;
  } cases[] = {{"2", 2000},       {"0.5", 500},       {"", 30000},   {"0", 30000},
               {"-3", 30000},     {"zehn", 30000},    {"5s", 30000}, {"0.0001", 1},
               {"1e9", 86400000}, {"1e400", 86400000}};
  for (const Case& c : cases) {
    ::setenv("SALDIMORA_PRINTER_TIMEOUT", c.value, 1);
    EXPECT_EQ(PrinterTimeoutFromEnvironment().count(), c.ms) << c.value;
  }
  ::unsetenv("SALDIMORA_PRINTER_TIMEOUT");
  EXPECT_EQ(PrinterTimeoutFromEnvironment(), PRINTER_TIMEOUT_DEFAULT);
}
