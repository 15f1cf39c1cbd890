/*
 * Tests the launch record's JSON form and the two UTF-16 helpers that carry it. encodeLaunchRecord
 * writes compact JSON with the keys args, workingDir and, when it has entries, additionalData. It
 * turns invalid UTF-8 into U+FFFD as it goes. decodeLaunchRecord must accept any well-formed JSON
 * of that shape and return nullopt for everything else. launchMessageText turns the JSON into
 * NUL-terminated UTF-16, and copyDataText reads such little-endian bytes back, so the last test
 * runs the whole chain from record to recovered JSON.
 */
#include "shell/app/launch_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace shell {
namespace {

TEST(EncodeLaunchRecord, WritesCompactJsonWithTheKeysInOrder) {
  LaunchRecord record;
  record.args = {"C:\\Program Files\\Vesperlin\\vesperlin.exe", "-url", "https://x/?a=1&b=<2>"};
  record.workingDir = "C:\\Users\\mari";
  EXPECT_EQ(encodeLaunchRecord(record),
            R"({"args":["C:\\Program Files\\Vesperlin\\vesperlin.exe","-url",)"
            R"("https://x/?a=1\u0026b=\u003c2\u003e"],"workingDir":"C:\\Users\\mari"})");

  // An empty record still writes both required keys and leaves out additionalData.
  EXPECT_EQ(encodeLaunchRecord({}), R"({"args":[],"workingDir":""})");

  // The aggregate order is args, workingDir, additionalData. The data pairs come out in the order
  // given, and additionalData is written only because it now has entries.
  record = {{"p"}, "", {{"k", "v"}, {"a", "&"}}};
  EXPECT_EQ(encodeLaunchRecord(record),
            R"({"args":["p"],"workingDir":"","additionalData":{"k":"v","a":"\u0026"}})");
}

TEST(EncodeLaunchRecord, EscapesStrings) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\0"s, R"("\u0000")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"<>&", R"("\u003c\u003e\u0026")"},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {"/a/", R"("/a/")"},
      {"\u00e4\u20ac\U0001F600\uFFFD", "\"\u00e4\u20ac\U0001F600\uFFFD\""},
      // Each byte that is not part of valid UTF-8 is one \ufffd.
      {"\xff", R"("\ufffd")"},
      {"a\xC3", R"("a\ufffd")"},
      {"\xE2\x82", R"("\ufffd\ufffd")"},
      {"\xC0\xAF", R"("\ufffd\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const auto& c : cases) {
    // Each text goes into workingDir with empty args and data, so the expected JSON is the fixed
    // prefix plus the quoted string and a closing brace.
    EXPECT_EQ(encodeLaunchRecord({{}, c.text, {}}), R"({"args":[],"workingDir":)" + c.json + "}")
        << "text: " << c.text;
  }
}

// Decoding what the encoder wrote must give back an equal record, including embedded NULs, empty
// strings and an empty data key.
TEST(DecodeLaunchRecord, ReadsWhatTheEncoderWrites) {
  const LaunchRecord records[] = {
      {},
      {{"C:\\a b\\x.exe", "", "-url", "<&>\"\\/\b\f\n\r\t\x01\0"s}, "C:\\", {}},
      {{"\u00e4", "\U0001F600", "\u2028\u2029"}, "D:\\t\u00f6\u00f6", {{"k", "v"}, {"", ""}}},
  };
  for (const LaunchRecord& record : records) {
    const std::optional<LaunchRecord> decoded = decodeLaunchRecord(encodeLaunchRecord(record));
    // The encoded text is printed on failure, and ASSERT ends the test so that *decoded is never
    // read from an empty optional.
    ASSERT_TRUE(decoded.has_value()) << encodeLaunchRecord(record);
    EXPECT_EQ(*decoded, record);
  }

  // Invalid bytes do not survive the round trip; they come back as U+FFFD, so equality holds only
  // for valid UTF-8 input.
  const std::optional<LaunchRecord> repaired =
      decodeLaunchRecord(encodeLaunchRecord({{"a\xff"}, "\xC3", {}}));
  ASSERT_TRUE(repaired.has_value());
  EXPECT_EQ(*repaired, (LaunchRecord{{"a\uFFFD"}, "\uFFFD", {}}));
}

// Keys may come in any order with any JSON whitespace. Duplicate keys inside additionalData are
// kept as separate pairs in their order, so the data behaves as a list of pairs rather than a map.
TEST(DecodeLaunchRecord, AcceptsAnyJsonOfTheRecordsShape) {
  const struct {
    const char* json;
    LaunchRecord record;
  } cases[] = {
      {" {\r\n\t\"workingDir\" : \"w\" , \"args\" : [ \"a\" , \"b\" ] }\n", {{"a", "b"}, "w", {}}},
      {R"({"args":[],"workingDir":"","additionalData":{}})", {}},
      {R"({"args":["p"],"workingDir":"","additionalData":{"a":"1","a":"2"}})",
       {{"p"}, "", {{"a", "1"}, {"a", "2"}}}},
      // Unknown keys are skipped whatever their value.
      {R"({"v":1,"args":[],"x":{"y":[1,-0,0.5,-1.5e+10,2E-3,true,false,null,"s",{}],"z":[]},)"
       R"("workingDir":"w","n":null})",
       {{}, "w", {}}},
      // Every escape, upper- and lower-case hex digits, surrogate pairs.
      {R"({"args":["\"\\\/\b\f\n\r\t","\u00e4\u00C4\u20AC","\ud83d\ude00"],"workingDir":""})",
       {{"\"\\/\b\f\n\r\t", "\u00e4\u00c4\u20ac", "\U0001F600"}, "", {}}},
      {R"({"args":["\u0000"],"workingDir":""})", {{"\0"s}, "", {}}},
      // Lone surrogates become U+FFFD; an escape after a lone high one stands on its own.
      {R"({"args":["\ud800x","\udc00","\ud800\u0041","\ud800\ud83d\ude00","\ude00\ud83d"],)"
       R"("workingDir":""})",
       {{"\uFFFDx", "\uFFFD", "\uFFFDA", "\uFFFD\U0001F600", "\uFFFD\uFFFD"}, "", {}}},
      // Raw non-ASCII text.
      {"{\"args\":[\"\u00e4\U0001F600\"],\"workingDir\":\"\u2028\"}",
       {{"\u00e4\U0001F600"}, "\u2028", {}}},
  };
  for (const auto& c : cases) {
    // Every case must decode and match its expected record exactly.
    const std::optional<LaunchRecord> decoded = decodeLaunchRecord(c.json);
    ASSERT_TRUE(decoded.has_value()) << c.json;
    EXPECT_EQ(*decoded, c.record) << c.json;
  }
}

// The cases fall into groups: a required key missing, a value of the wrong type, a known key
// repeated, trailing bytes after the object (including a NUL or a leading byte-order mark),
// trailing or missing commas, unquoted or single-quoted keys, malformed escapes, raw control
// characters or invalid UTF-8 inside a string, and form feed, which is not JSON whitespace.
TEST(DecodeLaunchRecord, RejectsEverythingElse) {
  const std::string cases[] = {
      "",
      " ",
      "{}",
      "[]",
      "null",
      R"({"args":[]})",
      R"({"workingDir":""})",
      R"({"args":"p","workingDir":""})",
      R"({"args":[1],"workingDir":""})",
      R"({"args":[null],"workingDir":""})",
      R"({"args":[["p"]],"workingDir":""})",
      R"({"args":[],"workingDir":null})",
      R"({"args":[],"workingDir":["w"]})",
      R"({"args":[],"workingDir":"","additionalData":[]})",
      R"({"args":[],"workingDir":"","additionalData":{"k":1}})",
      R"({"args":[],"workingDir":"","additionalData":"k"})",
      // Each known key once.
      R"({"args":[],"args":[],"workingDir":""})",
      R"({"args":[],"workingDir":"","workingDir":""})",
      R"({"args":[],"workingDir":"","additionalData":{},"additionalData":{}})",
      // Syntax.
      R"({"args":[],"workingDir":""}x)",
      R"({"args":[],"workingDir":""}{})",
      "{\"args\":[],\"workingDir\":\"\"}\0"s,
      "\xEF\xBB\xBF{\"args\":[],\"workingDir\":\"\"}",
      R"({"args":[],"workingDir":"",})",
      R"({"args":["a",],"workingDir":""})",
      R"({"args":[,"a"],"workingDir":""})",
      R"({"args":[] "workingDir":""})",
      R"({"args"[],"workingDir":""})",
      R"({args:[],"workingDir":""})",
      R"({'args':[],"workingDir":""})",
      R"({"args":[],"workingDir":"")",
      R"({"args":[],"workingDir":")",
      R"({"args":[],"workingDir":"\)",
      R"({"args":[],"workingDir":"\u12"})",
      R"({"args":[],"workingDir":"\u12G4"})",
      R"({"args":[],"workingDir":"\ud800\u12"})",
      R"({"args":[],"workingDir":"\x41"})",
      R"({"args":[],"workingDir":"\U0041"})",
      "{\"args\":[],\"workingDir\":\"a\tb\"}",
      "{\"args\":[],\"workingDir\":\"a\nb\"}",
      "{\"args\":[],\"workingDir\":\"\0\"}"s,
      "{\"args\":[],\"workingDir\":\"\xff\"}",
      "{\"args\":[],\"workingDir\":\"\xC3\"}",
      "{\"args\":[],\"workingDir\":\"\xED\xA0\x80\"}",
      "{\"args\":[],\"workingDir\":\"\"\f}",
      // Skipped values must be JSON all the same.
      R"({"args":[],"workingDir":"","x":})",
      R"({"args":[],"workingDir":"","x":01})",
      R"({"args":[],"workingDir":"","x":-})",
      R"({"args":[],"workingDir":"","x":+1})",
      R"({"args":[],"workingDir":"","x":1.})",
      R"({"args":[],"workingDir":"","x":.5})",
      R"({"args":[],"workingDir":"","x":1e})",
      R"({"args":[],"workingDir":"","x":tru})",
      R"({"args":[],"workingDir":"","x":True})",
      R"({"args":[],"workingDir":"","x":nul})",
      R"({"args":[],"workingDir":"","x":NaN})",
      R"({"args":[],"workingDir":"","x":[1,]})",
      R"({"args":[],"workingDir":"","x":[1 2]})",
      R"({"args":[],"workingDir":"","x":{"a"}})",
      R"({"args":[],"workingDir":"","x":{"a":1,}})",
      R"({"args":[],"workingDir":"","x":{1:1}})",
      R"({"args":[],"workingDir":"","x":[}})",
      R"({"args":[],"workingDir":"","x":{]})",
      R"({"args":[],"workingDir":"","x":[[]})",
      R"({"args":[],"workingDir":"","x":"\q"})",
  };
  for (const std::string& json : cases) {
    // Each input must give nullopt.
    EXPECT_FALSE(decodeLaunchRecord(json).has_value()) << json;
  }
}

// Unknown values are skipped but still parsed, and their nesting is capped. 64 levels pass and 65
// fail for arrays, and 64 nested objects pass as well.
TEST(DecodeLaunchRecord, BoundsTheNestingOfSkippedValues) {
  const auto withExtra = [](const std::string& value) {
    return R"({"args":[],"workingDir":"","x":)" + value + "}";
  };
  // EXPECT_TRUE and EXPECT_FALSE test the optional through its bool conversion.
  EXPECT_TRUE(decodeLaunchRecord(withExtra(std::string(64, '[') + std::string(64, ']'))));
  EXPECT_FALSE(decodeLaunchRecord(withExtra(std::string(65, '[') + std::string(65, ']'))));
  std::string objects;
  for (int i = 0; i < 64; ++i) objects += R"({"k":)";
  objects += "0" + std::string(64, '}');
  EXPECT_TRUE(decodeLaunchRecord(withExtra(objects)));
  // A hostile depth costs neither stack nor time.
  EXPECT_FALSE(decodeLaunchRecord(withExtra(std::string(1'000'000, '['))));
}

// launchMessageText converts UTF-8 to UTF-16, removes every NUL byte and then appends exactly one
// NUL, so the first NUL a receiver meets marks the end.
TEST(LaunchMessageText, DropsNulsConvertsAndAddsOneClosingNul) {
  // Empty input still yields the single closing NUL.
  EXPECT_EQ(launchMessageText(""), std::u16string(1, u'\0'));
  EXPECT_EQ(launchMessageText("a\0b\0"s), u"ab"s + u'\0');
  // The invalid trailing byte becomes U+FFFD, while the emoji becomes a surrogate pair.
  EXPECT_EQ(launchMessageText("\u00e4\U0001F600\xff"), u"\u00e4\U0001F600\uFFFD"s + u'\0');

  const std::string json = encodeLaunchRecord({{"p", "\u00e4"}, "C:\\", {}});
  const std::u16string text = launchMessageText(json);
  const std::size_t units = json.size() - 1;  // the one two-byte letter is one unit
  // The byte size equals one unit per character plus the closing NUL; equivalently, text.size() is
  // units + 1.
  EXPECT_EQ(text.size() * 2, 2 * units + 2);
  EXPECT_EQ(text.back(), u'\0');
}

// Lays each UTF-16 unit down low byte first, the layout copyDataText is expected to read.
std::vector<unsigned char> littleEndian(std::u16string_view text) {
  std::vector<unsigned char> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return bytes;
}

// copyDataText reads only whole two-byte units within byteCount and stops at the first NUL unit.
// For example, a count of 5 covers two units and an odd byte, giving "ab". A count of 4 keeps only
// the high half of the emoji's pair, which becomes U+FFFD.
TEST(CopyDataText, ReadsUpToTheFirstNulWithinTheByteCount) {
  const struct {
    std::u16string units;
    std::size_t byteCount;
    std::string text;
  } cases[] = {
      {u"", 0, ""},
      {u"abc", 0, ""},
      {u"abc", 1, ""},
      {u"abc", 2, "a"},
      {u"abc", 5, "ab"},  // an odd last byte is ignored
      {u"abc", 6, "abc"},
      {u"ab\0c"s, 8, "ab"},
      {u"\0abc"s, 8, ""},
      {u"\u00e4\u4100\U0001F600", 8, "\u00e4\u4100\U0001F600"},
      {u"a\U0001F600", 4, "a\uFFFD"},  // the byte count cuts the pair
      {u"\xD800"
       u"a\xDC00",
       6, "\uFFFDa\uFFFD"},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> bytes = littleEndian(c.units);
    // The count must not exceed the buffer, or the call would be asked to read past its end.
    ASSERT_LE(c.byteCount, bytes.size());
    EXPECT_EQ(copyDataText(bytes.data(), c.byteCount), c.text) << c.byteCount;
  }
  // A null pointer gives an empty string whatever the count.
  EXPECT_EQ(copyDataText(nullptr, 10), "");
}

TEST(CopyDataText, ReadsLittleEndianFromAnyAlignment) {
  const unsigned char bytes[] = {0xAA, 0x41, 0x00, 0x00, 0x41, 0xE4, 0x00, 0x00, 0x00};
  // Starting one byte in places the text at an odd address, and the expected result shows each
  // pair read low byte first without relying on alignment.
  EXPECT_EQ(copyDataText(bytes + 1, 8), "A\u4100\u00e4");
}

// Encoding, converting to UTF-16, laying the units out as bytes and reading them back must
// reproduce the original JSON byte for byte.
TEST(CopyDataText, GivesBackWhatTheSenderSent) {
  const std::string json = encodeLaunchRecord({{"C:\\x.exe", "\u00e4 \U0001F600"}, "C:\\", {}});
  const std::u16string text = launchMessageText(json);
  const std::vector<unsigned char> bytes = littleEndian(text);
  EXPECT_EQ(copyDataText(bytes.data(), bytes.size()), json);
}

}  // namespace
}  // namespace shell
