// Finding the WebView2 runtime over fixture registries: channel order, machine-wide before
// per-user, the version rule, the client library's presence, and failures that end the search.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/webview/runtime_lookup.hpp"

namespace shell::webview2 {
namespace {

// These are the client-state subkeys of the four channels. The cases show stable being tried
// before beta and canary, and the order test checks that releaseChannels[1] is the beta key.
constexpr std::string_view stable = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr std::string_view beta = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
constexpr std::string_view dev = "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
constexpr std::string_view canary = "{65C35B14-6C1D-4122-AC46-7148CC9D6497}";

struct Entry {
  Hive hive;
  std::string_view guid;
  std::string folder;   // the "EBWebView" value
  bool withDll = true;  // the client library exists below it
  bool denied = false;  // reading this place fails with "access denied"
};

// FixturePlaces answers runtimeFolder from a map keyed by hive and key, and fileExists from a set
// of library paths built from each folder. It records every key it is asked for in asked, in
// order, so tests can check the search order and where the search stopped.
class FixturePlaces : public RuntimePlaces {
 public:
  explicit FixturePlaces(std::vector<Entry> entries) {
    for (const Entry& e : entries) {
      const std::string key =
          "Software\\Microsoft\\EdgeUpdate\\ClientState\\" + std::string(e.guid);
      // A denied place stores neither a value nor a library file, so reading it fails whatever
      // folder the entry names.
      if (e.denied) {
        denied_.insert({e.hive, key});
        continue;
      }
      values_[{e.hive, key}] = e.folder;
      std::string folder = e.folder;
      while (!folder.empty() && folder.back() == '\\') folder.pop_back();
      if (e.withDll) files_.insert(folder + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    }
  }
  base::Result<std::optional<std::string>> runtimeFolder(Hive hive,
                                                         const std::string& key) override {
    asked.push_back({hive, key});
    if (denied_.contains({hive, key})) return base::fail("Access is denied.");
    const auto found = values_.find({hive, key});
    // A missing value is a success carrying nullopt, which lets the search go on to the next
    // place, unlike a failure.
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  bool fileExists(const std::string& path) override { return files_.contains(path); }

  std::vector<std::pair<Hive, std::string>> asked;

 private:
  std::map<std::pair<Hive, std::string>, std::string> values_;
  std::set<std::pair<Hive, std::string>> denied_;
  std::set<std::string> files_;
};

// A version needs exactly four dot-separated decimal numbers, each within 32 bits. Signs, blanks,
// empty parts, trailing text, a fifth part and a value like 99999999999, which is above
// 4294967295, are all rejected.
TEST(RuntimeVersion, ParsesExactlyFourNumbers) {
  EXPECT_EQ(parseRuntimeVersion("120.0.2210.91")->parts,
            (std::array<std::uint32_t, 4>{120, 0, 2210, 91}));
  EXPECT_EQ(parseRuntimeVersion("0.0.0.0")->parts, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
  for (std::string_view bad :
       {"", "120", "120.0.2210", "120.0.2210.91.1", "120.0.2210.", "a.b.c.d", "120.0.-1.0",
        "120.0.+1.0", " 120.0.0.0", "120..0.0", "99999999999.0.0.0", "120.0.0.0x", "current"}) {
    EXPECT_FALSE(parseRuntimeVersion(bad)) << bad;
  }
}

TEST(RuntimeVersion, ComparesNumberByNumber) {
  EXPECT_LT(*parseRuntimeVersion("85.9.9999.9"), minimumRuntimeVersion);
  EXPECT_LT(*parseRuntimeVersion("86.0.615.99"), minimumRuntimeVersion);
  EXPECT_EQ(*parseRuntimeVersion("86.0.616.0"), minimumRuntimeVersion);
  EXPECT_GT(*parseRuntimeVersion("86.0.1000.0"), minimumRuntimeVersion);  // not text order
  EXPECT_GT(*parseRuntimeVersion("100.0.0.0"), minimumRuntimeVersion);
}

struct LookupCase {
  std::string name;
  std::vector<Entry> entries;
  std::optional<std::string> found;  // the folder found; nullopt for none
};

// PrintTo lets gtest show a failing case by its name rather than by its bytes.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class RuntimeLookup : public testing::TestWithParam<LookupCase> {};

// findRuntime returns the first place in search order whose folder ends in a version no lower than
// the minimum and whose client library exists. The library path is that folder with the fixed
// "\EBWebView\x64\" file appended.
TEST_P(RuntimeLookup, FindsTheFirstQualifyingPlace) {
  FixturePlaces places(GetParam().entries);
  const auto result = findRuntime(places);
  ASSERT_TRUE(result) << result.error().message;
  if (!GetParam().found) {
    EXPECT_FALSE(*result) << (*result)->folder;
    return;
  }
  ASSERT_TRUE(*result);
  EXPECT_EQ((*result)->folder, *GetParam().found);
  EXPECT_EQ((*result)->clientLibrary,
            *GetParam().found + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

const Hive hklm = Hive::localMachine;
const Hive hkcu = Hive::currentUser;

// machineBeforeUser shows that the machine-wide place wins even with the older version.
// channelBeforeHive shows that a per-user stable place beats a machine-wide beta. Old, zero or
// unparsable versions, an empty value and a missing library each skip that place without ending
// the search.
INSTANTIATE_TEST_SUITE_P(
    Places, RuntimeLookup,
    testing::Values(
        LookupCase{"nothing", {}, std::nullopt},
        LookupCase{"stable", {{hklm, stable, "C:\\rt\\120.0.2210.91"}}, "C:\\rt\\120.0.2210.91"},
        LookupCase{"betaOnly", {{hklm, beta, "C:\\b\\121.0.1.0"}}, "C:\\b\\121.0.1.0"},
        LookupCase{"devOnly", {{hkcu, dev, "C:\\d\\122.0.1.0"}}, "C:\\d\\122.0.1.0"},
        LookupCase{"canaryOnly", {{hkcu, canary, "C:\\c\\123.0.1.0"}}, "C:\\c\\123.0.1.0"},
        LookupCase{"perUserOnly", {{hkcu, stable, "C:\\u\\120.0.0.0"}}, "C:\\u\\120.0.0.0"},
        LookupCase{"machineBeforeUser",
                   {{hkcu, stable, "C:\\u\\130.0.0.0"}, {hklm, stable, "C:\\m\\120.0.0.0"}},
                   "C:\\m\\120.0.0.0"},
        LookupCase{"channelBeforeHive",
                   {{hkcu, stable, "C:\\u\\120.0.0.0"}, {hklm, beta, "C:\\b\\130.0.0.0"}},
                   "C:\\u\\120.0.0.0"},
        LookupCase{"stableBeforeCanary",
                   {{hklm, canary, "C:\\c\\130.0.0.0"}, {hkcu, stable, "C:\\s\\120.0.0.0"}},
                   "C:\\s\\120.0.0.0"},
        LookupCase{"oldSkipped", {{hklm, stable, "C:\\o\\85.0.564.68"}}, std::nullopt},
        LookupCase{"oldSkippedForBeta",
                   {{hklm, stable, "C:\\o\\86.0.615.0"}, {hklm, beta, "C:\\b\\86.0.616.0"}},
                   "C:\\b\\86.0.616.0"},
        LookupCase{"zeroVersion", {{hklm, stable, "C:\\z\\0.0.0.0"}}, std::nullopt},
        LookupCase{"garbageVersion",
                   {{hklm, stable, "C:\\g\\latest"}, {hkcu, stable, "C:\\g\\120.0.0"}},
                   std::nullopt},
        LookupCase{"emptyValue", {{hklm, stable, ""}}, std::nullopt},
        LookupCase{"missingDll",
                   {{hklm, stable, "C:\\x\\120.0.0.0", false}, {hkcu, stable, "C:\\y\\119.0.0.0"}},
                   "C:\\y\\119.0.0.0"},
        LookupCase{
            "trailingSeparator", {{hklm, stable, "C:\\t\\120.0.0.0\\"}}, "C:\\t\\120.0.0.0"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

// With no values present, all eight places are asked: for each channel in releaseChannels order,
// first the machine-wide hive, then the per-user one. clientStateKey appends the channel's subkey
// to the ClientState path.
TEST(RuntimeLookupOrder, TriesEveryChannelMachineWideThenPerUser) {
  FixturePlaces places({});
  ASSERT_TRUE(findRuntime(places));
  const std::vector<std::pair<Hive, std::string>> expected = {
      {hklm, clientStateKey(releaseChannels[0])}, {hkcu, clientStateKey(releaseChannels[0])},
      {hklm, clientStateKey(releaseChannels[1])}, {hkcu, clientStateKey(releaseChannels[1])},
      {hklm, clientStateKey(releaseChannels[2])}, {hkcu, clientStateKey(releaseChannels[2])},
      {hklm, clientStateKey(releaseChannels[3])}, {hkcu, clientStateKey(releaseChannels[3])},
  };
  EXPECT_EQ(places.asked, expected);
  EXPECT_EQ(clientStateKey(releaseChannels[1]),
            "Software\\Microsoft\\EdgeUpdate\\ClientState\\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}");
}

TEST(RuntimeLookupOrder, AnotherFailureEndsTheSearchEvenWithARuntimeLater) {
  // The first two places asked are machine-wide stable, which holds no value, and the denied
  // per-user stable. Its failure is returned as the result, so the beta place is never asked.
  FixturePlaces places({{hkcu, stable, "", true, true}, {hklm, beta, "C:\\b\\120.0.0.0"}});
  const auto result = findRuntime(places);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Access is denied.");
  EXPECT_EQ(places.asked.size(), 2u);
}

TEST(RuntimeLookupOrder, AFailureAfterAQualifyingPlaceIsNeverReached) {
  // The search stops at the first qualifying place, so the denied entry behind it is never read
  // and only one key is asked.
  FixturePlaces places({{hklm, stable, "C:\\s\\120.0.0.0"}, {hkcu, stable, "", true, true}});
  const auto result = findRuntime(places);
  ASSERT_TRUE(result && *result);
  EXPECT_EQ(places.asked.size(), 1u);
}

}  // namespace
}  // namespace shell::webview2
