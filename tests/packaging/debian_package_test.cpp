// The Debian packages of this build (what `make package` makes): the explorers' package with its
// files and control fields, its programs installed with dpkg into a scratch root and run from
// another folder, its man pages read at 80 columns; the MPI vampgen in a package apart; and
// lintian, which finds nothing to say about either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/packaging/command_run.hpp"
#include "tests/support/program_names.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::Quote;
using testing::ReadFileText;
using testing::RunCommand;
using testing::ScopedWorkDir;

// The packages of this build, made by CPack into a scratch folder; removed again afterwards.
class Package {
 public:
  Package() {
    const CommandRun run =
        RunCommand("cd " + Quote(std::string(VAMPIRES_BUILD_DIR)) + " && " +
                   Quote(std::string(VAMPIRES_CPACK_COMMAND)) + " -G DEB -B " + Quote(dir_.path()));
    EXPECT_EQ(run.status, 0) << run.output;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".deb") continue;
      if (name.rfind("vampires_", 0) == 0) deb_ = e.path();
      if (name.rfind("vampires-mpi_", 0) == 0) mpiDeb_ = e.path();
    }
  }
  // The explorers' package, and the MPI vampgen's (empty where the build has no MPI).
  const fs::path& deb() const { return deb_; }
  const fs::path& mpiDeb() const { return mpiDeb_; }
  fs::path folder() const { return dir_.path(); }

 private:
  ScopedWorkDir dir_;
  fs::path deb_, mpiDeb_;
};

// One package run for the tests that only read the packages.
const Package& Packages() {
  static const Package package;
  return package;
}

// Whether the build's own vampgen (build/run) has the MPI mode.
bool BuiltWithMpi() {
  const CommandRun run = RunCommand(Quote(fs::path(VAMPIRES_RUN_DIR) / "vampgen") +
                                    " --mpi --digits 4 2>&1 | head -c 300");
  return run.output.find("built without MPI") == std::string::npos;
}

std::string Field(const fs::path& deb, const std::string& name) {
  CommandRun run = RunCommand("dpkg-deb -f " + Quote(deb) + " " + name);
  EXPECT_EQ(run.status, 0) << run.output;
  while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
  return run.output;
}

// The package names of a Depends field: "libc6 (>= 2.34), libpng16-16 (>= 1.6)" gives libc6 and
// libpng16-16.
std::vector<std::string> DependedOn(const std::string& depends) {
  std::vector<std::string> names;
  std::istringstream in(depends);
  std::string item;
  while (std::getline(in, item, ',')) {
    std::istringstream words(item);
    std::string name;
    if (words >> name) names.push_back(name);
  }
  return names;
}

class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"dpkg-deb", "dpkg", "dpkg-query", "dpkg-shlibdeps", "file"})
      if (!testing::OnPath(tool))
        GTEST_SKIP() << "no " << tool << " here (make package needs dpkg, dpkg-dev and file)";
  }
};

TEST_F(DebianPackage, HoldsTheProgramsDataManPagesAndDocumentation) {
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  const CommandRun list = RunCommand("dpkg-deb -c " + Quote(package.deb()));
  ASSERT_EQ(list.status, 0) << list.output;
  std::vector<std::string> files;
  for (const std::string& program : testing::CommandNames()) {
    files.push_back(std::string("./usr/bin/") + program + "\n");
    files.push_back(std::string("./usr/share/man/man1/") + program + ".1.gz\n");
  }
  for (const std::string& name : testing::DataFileNames())
    files.push_back("./usr/share/vampires/" + name + "\n");
  for (const char* doc : {"README.md.gz", "copyright", "changelog.Debian.gz"})
    files.push_back(std::string("./usr/share/doc/vampires/") + doc + "\n");
  for (const std::string& file : files)
    EXPECT_NE(list.output.find(" " + file), std::string::npos) << file << list.output;
  EXPECT_EQ(list.output.find("vampgen-mpi"), std::string::npos) << "no MPI: " << list.output;
}

TEST_F(DebianPackage, ControlFieldsNameItAndWhatItNeeds) {
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  EXPECT_EQ(Field(package.deb(), "Package"), "vampires");
  EXPECT_EQ(Field(package.deb(), "Version"), "1.0.0-1");
  EXPECT_EQ(Field(package.deb(), "Architecture") + "\n",
            RunCommand("dpkg --print-architecture").output);
  const std::string maintainer = Field(package.deb(), "Maintainer");
  EXPECT_NE(maintainer.find('@'), std::string::npos) << maintainer;
  EXPECT_EQ(maintainer.find("localhost"), std::string::npos) << maintainer;
  // A summary line, then an extended description of whole lines, none beyond 80 columns.
  const std::string description = Field(package.deb(), "Description");
  EXPECT_EQ(description.substr(0, description.find('\n')),
            "console programs for exploring vampire numbers");
  std::istringstream lines(description);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_GE(count, 10) << description;
  // vampgen's digit lengths as vampgen itself refuses a length beyond them.
  const CommandRun refused = RunCommand(Quote(fs::path(VAMPIRES_RUN_DIR) / "vampgen") +
                                        " --digits 20 2>&1");
  const std::size_t from = refused.output.find("from ");
  ASSERT_NE(from, std::string::npos) << refused.output;
  const std::string lengths = refused.output.substr(from + 5, refused.output.find(':', from) - from - 5);
  std::string prose;  // the description's words a blank apart
  std::istringstream words(description);
  for (std::string word; words >> word;) {
    if (!prose.empty()) prose += ' ';
    prose += word;
  }
  EXPECT_NE(prose.find("vampgen, which computes the vampire numbers of " + lengths + " digits"),
            std::string::npos)
      << lengths << " in " << description;
  for (const std::string& program : testing::ProgramNames())
    EXPECT_NE(description.find("\n  " + program + " "), std::string::npos) << program;
  // The libraries the programs link, and only packages this machine has: installing the .deb
  // with apt-get here needs nothing else. Never MPI, wherever the package was built.
  const std::vector<std::string> needs = DependedOn(Field(package.deb(), "Depends"));
  for (const char* library : {"libc6", "libstdc++6", "libpng16-16"}) {
    bool found = false;
    for (const std::string& need : needs) found = found || need.rfind(library, 0) == 0;
    EXPECT_TRUE(found) << library << " in " << Field(package.deb(), "Depends");
  }
  for (const std::string& need : needs) {
    EXPECT_EQ(RunCommand("dpkg-query -W " + Quote(need)).status, 0) << need;
    EXPECT_EQ(need.find("openmpi"), std::string::npos) << need;
    EXPECT_EQ(need.find("libmpi"), std::string::npos) << need;
  }
}

TEST_F(DebianPackage, VampgenWithMpiComesInAPackageApart) {
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  if (!BuiltWithMpi()) {
    EXPECT_TRUE(package.mpiDeb().empty()) << "no MPI here, no package of it";
    GTEST_SKIP() << "this build has no MPI (Debian: libopenmpi-dev): no vampires-mpi package";
  }
  ASSERT_FALSE(package.mpiDeb().empty()) << "no vampires-mpi package beside " << package.deb();
  EXPECT_EQ(Field(package.mpiDeb(), "Package"), "vampires-mpi");
  EXPECT_EQ(Field(package.mpiDeb(), "Version"), Field(package.deb(), "Version"));
  bool mpi = false;
  for (const std::string& need : DependedOn(Field(package.mpiDeb(), "Depends")))
    mpi = mpi || need.find("openmpi") != std::string::npos;
  EXPECT_TRUE(mpi) << Field(package.mpiDeb(), "Depends");
  EXPECT_EQ(Field(package.mpiDeb(), "Recommends"), "openmpi-bin") << "mpirun, to start its jobs";
  const CommandRun list = RunCommand("dpkg-deb -c " + Quote(package.mpiDeb()));
  for (const char* file : {"./usr/bin/vampgen-mpi\n", "./usr/share/man/man1/vampgen-mpi.1.gz\n",
                           "./usr/share/doc/vampires-mpi/copyright\n",
                           "./usr/share/doc/vampires-mpi/changelog.Debian.gz\n"})
    EXPECT_NE(list.output.find(std::string(" ") + file), std::string::npos) << file << list.output;
}

// The licence's text as a copyright file's paragraph holds it: each line after a blank, an empty
// line as " .".
std::string AsCopyrightParagraph(const std::string& text) {
  std::string paragraph;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    paragraph += ' ';
    paragraph += line.empty() ? std::string(".") : line;
    paragraph += '\n';
  }
  return paragraph;
}

TEST_F(DebianPackage, EachPackageCarriesTheExpatLicenceOfLicenseInMachineReadableForm) {
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  const std::string license = ReadFileText(fs::path(VAMPIRES_SOURCE_DIR) / "LICENSE");
  const std::size_t noticeEnd = license.find("\n\n");
  ASSERT_NE(noticeEnd, std::string::npos) << license;
  const std::string notice = license.substr(0, noticeEnd);
  ASSERT_EQ(notice.rfind("Copyright (c) ", 0), 0u) << notice;
  const std::string expected =
      "Files: *\nCopyright: " + notice.substr(14) + "\nLicense: Expat\n\nLicense: Expat\n" +
      AsCopyrightParagraph(license.substr(noticeEnd + 2));
  const ScopedWorkDir unpacked;
  for (const auto& [deb, name] : {std::pair{package.deb(), "vampires"},
                                  std::pair{package.mpiDeb(), "vampires-mpi"}}) {
    if (deb.empty()) continue;
    SCOPED_TRACE(name);
    ASSERT_EQ(RunCommand("dpkg-deb -x " + Quote(deb) + " " + Quote(unpacked.path())).status, 0);
    const std::string copyright =
        ReadFileText(unpacked.path() / "usr/share/doc" / name / "copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                              "copyright-format/1.0/\n",
                              0),
              0u)
        << copyright;
    EXPECT_NE(copyright.find("\n\n" + expected), std::string::npos) << copyright;
    EXPECT_TRUE(copyright.ends_with(expected)) << copyright;
  }
}

TEST_F(DebianPackage, LintianFindsNothingToSay) {
  if (!testing::OnPath("lintian")) GTEST_SKIP() << "no lintian here (Debian: lintian)";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer build's programs are instrumented, not hardened: lintian checks "
                  "the plain build's packages";
#endif
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  for (const fs::path& deb : {package.deb(), package.mpiDeb()}) {
    if (deb.empty()) continue;
    SCOPED_TRACE(deb.filename().string());
    // Every tag, information included: a new one fails here until it is mended or overridden
    // with its reason in cmake/debian/.
    const CommandRun run = RunCommand("lintian --display-info --pedantic " + Quote(deb));
    std::string tags;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
      if (line != "running with root privileges is not recommended!") tags += line + "\n";
    EXPECT_EQ(tags, "");
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// The words of a page's source as a man reader shows them: font changes, \& and the like taken
// out, \- and \e as the characters they stand for, the macro names left out.
std::set<std::string> SourceWords(const std::string& source) {
  std::set<std::string> words;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".")) line.erase(0, std::min(line.find(' '), line.size()));  // the macro
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\fB", ""},
                                   {"\\fI", ""},
                                   {"\\fR", ""},
                                   {"\\&", ""},
                                   {"\\-", "-"},
                                   {"\\e", "\\"}})
      for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at)) {
        line.replace(at, from.size(), to);
        at += to.size();
      }
    std::istringstream in(line);
    for (std::string word; in >> word;) words.insert(word);
  }
  return words;
}

TEST_F(DebianPackage, ManPagesReadAsManPagesAt80ColumnsWithNoWordBroken) {
  if (!testing::OnPath("man")) GTEST_SKIP() << "no man reader here (Debian: man-db)";
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  const ScopedWorkDir unpacked;
  for (const fs::path& deb : {package.deb(), package.mpiDeb()})
    if (!deb.empty()) {
      ASSERT_EQ(RunCommand("dpkg-deb -x " + Quote(deb) + " " + Quote(unpacked.path())).status, 0);
    }
  const fs::path man1 = unpacked.path() / "usr/share/man/man1";
  int pages = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(man1)) {
    const std::string file = e.path().filename().string();
    const std::string name = file.substr(0, file.find('.'));
    SCOPED_TRACE(file);
    ++pages;
    ASSERT_TRUE(file.ends_with(".1.gz")) << "compressed";
    const CommandRun source = RunCommand("gzip -dc " + Quote(e.path()));
    ASSERT_EQ(source.status, 0) << source.output;
    const CommandRun shown =
        RunCommand("MANWIDTH=80 LC_ALL=C.UTF-8 MAN_KEEP_FORMATTING= man -l " + Quote(e.path()));
    ASSERT_EQ(shown.status, 0) << shown.output;
    std::vector<std::string> lines;
    std::istringstream in(shown.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 20u) << shown.output;
    // The sections of a Debian man page, in their order.
    std::size_t at = 0;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT",
                                "FILES", "EXIT STATUS", "SEE ALSO"}) {
      const std::string heading = std::string(section).insert(0, 1, '\n') + '\n';
      const std::size_t found = shown.output.find(heading, at);
      EXPECT_NE(found, std::string::npos) << section << " in\n" << shown.output;
      if (found != std::string::npos) at = found;
    }
    const std::string seeAlso = shown.output.substr(shown.output.find("\nSEE ALSO\n"));
    EXPECT_EQ(seeAlso.find(" " + name + "(1)"), std::string::npos) << "not itself: " << seeAlso;
    EXPECT_NE(seeAlso.find("(1)"), std::string::npos) << "the others: " << seeAlso;
    // Every word shown is a word of the page, whole: none split at a line's end, none hyphenated.
    const std::set<std::string> words = SourceWords(source.output);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {  // the header and footer lines aside
      EXPECT_LE(lines[i].size(), 80u) << lines[i];
      std::istringstream shownWords(lines[i]);
      for (std::string word; shownWords >> word;)
        EXPECT_TRUE(words.contains(word)) << "\"" << word << "\" in: " << lines[i];
    }
  }
  EXPECT_GE(pages, 5);
}

// The man page NAME of a package unpacked into `root`, as its source (gzip -dc).
std::string PageSource(const fs::path& root, const std::string& name) {
  return RunCommand("gzip -dc " + Quote(root / "usr/share/man/man1" / (name + ".1.gz"))).output;
}

// The names a page's SEE ALSO refers to ("\fBexplore8\fR(1)" gives explore8).
std::vector<std::string> SeeAlsoNames(const std::string& source) {
  std::vector<std::string> names;
  const std::size_t from = source.find(".SH SEE ALSO\n");
  for (std::size_t at = source.find("\\fB", from); at != std::string::npos;
       at = source.find("\\fB", at + 1))
    names.push_back(source.substr(at + 3, source.find("\\fR", at) - at - 3));
  return names;
}

TEST_F(DebianPackage, ManPagesTellTheSourceDateTheDataFolderAndOnlyWhatIsInstalled) {
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  const ScopedWorkDir unpacked;
  ASSERT_EQ(RunCommand("dpkg-deb -x " + Quote(package.deb()) + " " + Quote(unpacked.path())).status,
            0);
  // The date of the changelog's entry, which is the source's, as YYYY-MM-DD.
  const CommandRun changelog = RunCommand(
      "date -u +%F -d \"$(gzip -dc " +
      Quote(unpacked.path() / "usr/share/doc/vampires/changelog.Debian.gz") +
      " | sed -n 's/^ -- .*>  //p')\"");
  ASSERT_EQ(changelog.status, 0) << changelog.output;
  const std::string date = changelog.output.substr(0, changelog.output.find('\n'));
  const std::vector<std::string> installed = testing::CommandNames();
  for (const std::string& name : installed) {
    SCOPED_TRACE(name);
    const std::string source = PageSource(unpacked.path(), name);
    std::string title = name;
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(source.rfind(".TH " + title + " 1 \"" + date + "\" ", 0), 0u) << source.substr(0, 80);
    for (const std::string& other : SeeAlsoNames(source))
      EXPECT_NE(std::find(installed.begin(), installed.end(), other), installed.end())
          << other << " is not in the package";
    EXPECT_NE(source.find("README.md.gz in /usr/share/doc/vampires"), std::string::npos);
  }
  for (const std::string& program : testing::ProgramNames()) {
    if (program == "longmul18") continue;  // reads no data file
    EXPECT_NE(PageSource(unpacked.path(), program).find("\n/usr/share/vampires "),
              std::string::npos)
        << program << ": FILES names the package's data folder";
  }
  const std::string vampgen = PageSource(unpacked.path(), "vampgen");
  EXPECT_NE(vampgen.find("vampires\\-mpi package, spreads the search"), std::string::npos)
      << "the vampgen without MPI says where --mpi is: " << vampgen;

  if (package.mpiDeb().empty()) GTEST_SKIP() << "this build has no MPI: no vampgen-mpi page";
  const ScopedWorkDir mpi;
  ASSERT_EQ(RunCommand("dpkg-deb -x " + Quote(package.mpiDeb()) + " " + Quote(mpi.path())).status,
            0);
  const std::string page = PageSource(mpi.path(), "vampgen-mpi");
  EXPECT_EQ(SeeAlsoNames(page), std::vector<std::string>{"mpirun"}) << "openmpi-bin brings it";
  EXPECT_NE(page.find(".SY vampgen-mpi\n"), std::string::npos);
  EXPECT_NE(page.find("(mpirun \\-n P vampgen\\-mpi ...)"), std::string::npos) << page;
  EXPECT_EQ(RunCommand(Quote(mpi.path() / "usr/bin/vampgen-mpi") + " --version | head -1").output,
            "vampgen-mpi 1.0.0\n");
}

TEST_F(DebianPackage, InstalledProgramsRunFromAnotherFolder) {
  const Package& package = Packages();
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  // dpkg's own install into a root of its own, with an empty package database: the machine's
  // packages are left alone, and the libraries the package needs are the machine's.
  const fs::path root = package.folder() / "root";
  fs::create_directories(root / "var/lib/dpkg/info");
  fs::create_directories(root / "var/lib/dpkg/updates");
  { std::ofstream(root / "var/lib/dpkg/status"); }
  const CommandRun install =
      RunCommand("dpkg --root=" + Quote(root) + " --force-depends --force-not-root " +
                 "--log=/dev/null -i " + Quote(package.deb()));
  ASSERT_EQ(install.status, 0) << install.output;

  const ScopedWorkDir elsewhere;
  const CommandRun run =
      RunCommand(Quote(root / "usr/bin/explore10") + " --keys 'D' --screens shots");
  EXPECT_EQ(run.status, 3) << run.output;  // the keys ran out at the listing's first page
  EXPECT_NE(
      ReadFileText(elsewhere.path() / "shots/0002.txt").find("     1. 1000174288 = 14288 x 70001"),
      std::string::npos);
  const CommandRun count = RunCommand(Quote(root / "usr/bin/vampgen") + " --digits 6");
  EXPECT_EQ(count.status, 0) << count.output;
  EXPECT_EQ(count.output, "148\n");
  const CommandRun remove =
      RunCommand("dpkg --root=" + Quote(root) + " --force-not-root --log=/dev/null -r vampires");
  EXPECT_EQ(remove.status, 0) << remove.output;
  EXPECT_FALSE(fs::exists(root / "usr/bin/explore10")) << "removed again";
}

}  // namespace
}  // namespace vampires
