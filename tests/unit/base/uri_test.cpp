/*
 * Tests resolveReference, which parses a base URI and a reference by the generic URI grammar and
 * returns the resolved target, or nullopt when either one fails to parse. Cases cover the RFC's
 * normal and abnormal examples, a base with an empty path, what must be kept unchanged, dot
 * removal that leaves a leading "//", malformed references and every form of IP literal.
 * escapeLooseCharacters percent-encodes characters that the grammar leaves out, and refuses
 * control characters.
 */
#include "base/uri.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

namespace base {
namespace {

struct Case {
  const char* reference;
  const char* resolved;
};

// Wraps each expected string in an optional, so a nullopt result fails the check with the
// reference and the base in the message.
void expectResolved(const char* base, std::span<const Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(resolveReference(base, c.reference), std::optional<std::string>(c.resolved))
        << "reference: [" << c.reference << "] against " << base;
  }
}

constexpr const char* kRfcBase = "http://a/b/c/d;p?q";

// For "../g", the last segment of the base path /b/c/d;p is dropped, giving /b/c/../g, and dot
// removal then leaves /b/g.
TEST(ResolveReference, NormalExamplesOfTheRfc) {
  const Case cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
  };
  expectResolved(kRfcBase, cases);
}

TEST(ResolveReference, AbnormalExamplesOfTheRfc) {
  const Case cases[] = {
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},  // the strict reading
  };
  expectResolved(kRfcBase, cases);
}

// The base has an authority but an empty path. A relative path is merged as "/" plus the
// reference, so "x/y" gives "/x/y". An empty reference, a query or a fragment is appended with no
// slash added. A network-path reference takes only the base's scheme.
TEST(ResolveReference, AgainstTheLocalOrigin) {
  const Case cases[] = {
      {"", "http://vesperlin-desktop.localhost"},
      {"/", "http://vesperlin-desktop.localhost/"},
      {"x/y", "http://vesperlin-desktop.localhost/x/y"},
      {"/x/y", "http://vesperlin-desktop.localhost/x/y"},
      {"#uus", "http://vesperlin-desktop.localhost#uus"},
      {"/#uus", "http://vesperlin-desktop.localhost/#uus"},
      {"?a=1", "http://vesperlin-desktop.localhost?a=1"},
      {".", "http://vesperlin-desktop.localhost/"},
      {"../x", "http://vesperlin-desktop.localhost/x"},
      {"/healthz", "http://vesperlin-desktop.localhost/healthz"},
      {"https://tuulevara.vesperlin.ee/#uus", "https://tuulevara.vesperlin.ee/#uus"},
      {"//other.example/p", "http://other.example/p"},
  };
  expectResolved("http://vesperlin-desktop.localhost", cases);
}

// The base's fragment is dropped for an empty reference. Empty "?" and "#" markers are kept. When
// the base path has no slash, merging replaces the whole path, so "foo:a" with "c" gives "foo:c".
TEST(ResolveReference, KeepsWhatItNeedNotTouch) {
  const Case cases[] = {
      // Absolute references lose only their dot segments; case and escapes stay.
      {"HTTP://Example.COM/A/./b/../C?Q#F", "HTTP://Example.COM/A/C?Q#F"},
      {"g:a/../b", "g:/b"},
      {"%41%7e", "http://a/b/c/%41%7e"},
      {"http://h?", "http://h?"},
      {"http://h#", "http://h#"},
      {"?", "http://a/b/c/d;p?"},
      {"#", "http://a/b/c/d;p?q#"},
      {"//u:p@h:8080/x", "http://u:p@h:8080/x"},
      {"//h:/x", "http://h:/x"},
      {"//[::1]:8080/x", "http://[::1]:8080/x"},
      {"//[v7.a:b]/", "http://[v7.a:b]/"},
      {"./a:b", "http://a/b/c/a:b"},
      {"a/b:c", "http://a/b/c/a/b:c"},
      {"g?a/b?c:@!$&'()*+,;=-._~", "http://a/b/c/g?a/b?c:@!$&'()*+,;=-._~"},
      {"file:///etc/x", "file:///etc/x"},
  };
  expectResolved(kRfcBase, cases);
  EXPECT_EQ(resolveReference("http://a/b#frag", ""), "http://a/b");
  EXPECT_EQ(resolveReference("foo:a/b", "c"), "foo:a/c");
  EXPECT_EQ(resolveReference("foo:a", "c"), "foo:c");
}

// For example, "g:/..//x" becomes the path "//x" once "/.." is removed, and it is written out as
// "g:/.//x".
TEST(ResolveReference, APathOfTwoLeadingSlashesNeverReadsAsAHost) {
  // Dot removal can leave "//x" as the path of a URI without authority; written as it is, it
  // would name the host "x".
  const Case cases[] = {
      {"g:/..//x", "g:/.//x"},
      {"g:/a/..//x/y", "g:/.//x/y"},
      {"..//x", "g:/.//x"},
      {"g:/.//x", "g:/.//x"},  // read back as itself
  };
  expectResolved("g:/b", cases);
  EXPECT_EQ(resolveReference("g:/.//x", ""), "g:/.//x");
  // With an authority present, a "//" path cannot be read as a host, so it is written as it is.
  EXPECT_EQ(resolveReference("http://h", "/..//x"), "http://h//x") << "an authority: no change";
}

// Rejected: bad or cut-short percent escapes, a port that is not made of digits or is repeated, a
// second "@", a malformed IPv6 or IPv4 part, a zone identifier, a scheme that does not begin with
// a letter, a colon in the first segment when there is no valid scheme, excluded characters such
// as blanks and "<", a second "#", raw non-ASCII bytes and DEL.
TEST(ResolveReference, RejectsWhatDoesNotParse) {
  const char* const references[] = {
      "%zz",
      "%",
      "%4",
      "a%4",
      "a%4g",
      "?%g0",
      "#%",
      "//h%2/",
      "http://h:abc/",
      "http://h:80:80/",
      "http://h:-1/",
      "//u@h@x/",
      "http://[::1/",
      "http://[::1]x/",
      "http://[::1]:a/",
      "http://[1:2]/",
      "http://[::1::2]/",
      "http://[1:::2]/",
      "http://[:1::2]/",
      "http://[1::2:]/",
      "http://[1:2:3:4:5:6:7:8:9]/",
      "http://[1:2:3:4:5:6:7:8::]/",
      "http://[12345::]/",
      "http://[::1.2.3]/",
      "http://[::256.1.1.1]/",
      "http://[::01.1.1.1]/",
      "http://[1.2.3.4::]/",
      "http://[1.2.3.4]/",
      "http://[v.x]/",
      "http://[v1.]/",
      "http://[vg.x]/",
      "http://[v1.%41]/",
      "http://[::1%25eth0]/",
      "1a:b",
      "-a:b",
      ":a",
      "a b",
      "http://a b/",
      "http://h/a b",
      "a\"b",
      "a<b",
      "a\\b",
      "#a#b",
      "a^b",
      "a`b",
      "a{b",
      "a|b",
      "\xC3\xA4",
      "http://h/\x7f",
  };
  for (const char* reference : references) {
    EXPECT_EQ(resolveReference(kRfcBase, reference), std::nullopt)
        << "reference: [" << reference << "]";
  }
}

// Each IP literal must come back exactly as given, so mixed-case hex digits and the version form
// with an uppercase "V" are kept unchanged.
TEST(ResolveReference, AcceptsEveryFormOfIpLiteral) {
  const char* const hosts[] = {
      "::",
      "::1",
      "1::",
      "1:2:3:4:5:6:7:8",
      "1:2:3:4:5:6:7::",
      "::2:3:4:5:6:7:8",
      "1:2:3:4:5:6:1.2.3.4",
      "::1.2.3.4",
      "1::255.255.255.255",
      "fe80::aBcD",
      "V1F.x:y!",
  };
  for (const char* host : hosts) {
    const std::string uri = std::string("http://[") + host + "]/";
    EXPECT_EQ(resolveReference(kRfcBase, uri), uri);
  }
}

// The base must itself parse and have a scheme. A relative base, or one with a non-numeric port or
// a bad escape, gives nullopt.
TEST(ResolveReference, NeedsAnAbsoluteBase) {
  EXPECT_EQ(resolveReference("/a/b", "c"), std::nullopt);
  EXPECT_EQ(resolveReference("//h/a", "c"), std::nullopt);
  EXPECT_EQ(resolveReference("http://h:x/", "c"), std::nullopt);
  EXPECT_EQ(resolveReference("http://h/%", "c"), std::nullopt);
}

// Blanks, double quotes, "<", ">", "\", "^", "`", "{", "|", "}" and each byte of non-ASCII text
// become uppercase %XX. A "%" that is already present is left alone, so "%zz" still fails to
// resolve afterwards. A control byte, including tab and DEL, gives nullopt, and empty text gives
// empty text.
TEST(EscapeLooseCharacters, EncodesWhatTheGrammarLeavesOutAndRefusesControls) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"https://x.test/a b/#uus", "https://x.test/a%20b/#uus"},
      {"https://x.test/Tuulev\xc3\xa4ra?q=\"<>\"", "https://x.test/Tuulev%C3%A4ra?q=%22%3C%3E%22"},
      {"\\^`{|}", "%5C%5E%60%7B%7C%7D"},
      {"/already%20escaped?a=1&b=2#f", "/already%20escaped?a=1&b=2#f"},
      {"", ""},
      {"https://x.test/\x01", std::nullopt},
      {"https://x.test/\x7f", std::nullopt},
      {"a\tb", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeLooseCharacters(c.in), c.out) << c.in;
  // An escaped text still resolves; a bad percent escape still does not.
  EXPECT_EQ(resolveReference("http://vesperlin-desktop.localhost",
                             *escapeLooseCharacters("https://x.test/a b/#uus")),
            "https://x.test/a%20b/#uus");
  EXPECT_EQ(resolveReference("http://vesperlin-desktop.localhost", *escapeLooseCharacters("%zz")),
            std::nullopt);
}

}  // namespace
}  // namespace base
