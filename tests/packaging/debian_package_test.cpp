// The Debian package of this build (what `make package` makes): its files and control fields, and
// its programs, installed with dpkg into a scratch root, run from another folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/packaging/command_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::Quote;
using testing::ReadFileText;
using testing::RunCommand;
using testing::ScopedWorkDir;

const char* const kPrograms[] = {"explore6", "explore8", "explore10", "longmul18", "vampgen"};

// The package of this build, made by CPack into a scratch folder; removed again afterwards.
class Package {
 public:
  Package() {
    const CommandRun run =
        RunCommand("cd " + Quote(std::string(VAMPIRES_BUILD_DIR)) + " && " +
                   Quote(std::string(VAMPIRES_CPACK_COMMAND)) + " -G DEB -B " + Quote(dir_.path()));
    EXPECT_EQ(run.status, 0) << run.output;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path()))
      if (e.path().extension() == ".deb") deb_ = e.path();
  }
  const fs::path& deb() const { return deb_; }
  fs::path folder() const { return dir_.path(); }

 private:
  ScopedWorkDir dir_;
  fs::path deb_;
};

std::string Field(const Package& package, const std::string& name) {
  CommandRun run = RunCommand("dpkg-deb -f " + Quote(package.deb()) + " " + name);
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

TEST_F(DebianPackage, HoldsTheProgramsDataManPagesAndReadme) {
  const Package package;
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  EXPECT_EQ(package.deb().filename().string().rfind("vampires_", 0), 0u) << package.deb();
  const CommandRun list = RunCommand("dpkg-deb -c " + Quote(package.deb()));
  ASSERT_EQ(list.status, 0) << list.output;
  std::vector<std::string> files;
  for (const char* program : kPrograms) {
    files.push_back(std::string("./usr/bin/") + program + "\n");
    files.push_back(std::string("./usr/share/man/man1/") + program + ".1\n");
  }
  for (const char* name : {"vamp6gph.dat", "vamp8gph.dat", "vamp10gh.txt", "vab10000.txt"})
    files.push_back(std::string("./usr/share/vampires/") + name + "\n");
  files.push_back("./usr/share/doc/vampires/README.md\n");
  for (const std::string& file : files)
    EXPECT_NE(list.output.find(" " + file), std::string::npos) << file << list.output;
}

TEST_F(DebianPackage, ControlFieldsNameItAndWhatItNeeds) {
  const Package package;
  ASSERT_FALSE(package.deb().empty()) << "no .deb made";
  EXPECT_EQ(Field(package, "Package"), "vampires");
  EXPECT_EQ(Field(package, "Version"), "1.0.0");
  EXPECT_EQ(Field(package, "Architecture") + "\n", RunCommand("dpkg --print-architecture").output);
  EXPECT_FALSE(Field(package, "Maintainer").empty());
  EXPECT_NE(Field(package, "Description").find("vampire numbers"), std::string::npos);
  // The libraries the programs link, and only packages this machine has: installing the .deb
  // with apt-get here needs nothing else.
  const std::vector<std::string> needs = DependedOn(Field(package, "Depends"));
  for (const char* library : {"libc6", "libstdc++6", "libpng16-16"}) {
    bool found = false;
    for (const std::string& need : needs) found = found || need.rfind(library, 0) == 0;
    EXPECT_TRUE(found) << library << " in " << Field(package, "Depends");
  }
  for (const std::string& need : needs)
    EXPECT_EQ(RunCommand("dpkg-query -W " + Quote(need)).status, 0) << need;
}

TEST_F(DebianPackage, InstalledProgramsRunFromAnotherFolder) {
  const Package package;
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
