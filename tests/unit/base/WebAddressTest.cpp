#include "base/WebAddress.h"

#include <gtest/gtest.h>

#include <ostream>

namespace sonvale::base {

namespace {

struct Row {
    std::string text;
    std::string origin; ///< empty if the text is refused
    bool isLoopback = false;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.text;
}

class WebAddressTest : public testing::TestWithParam<Row> {};

const Row rows[] = {
    // Schemes and ports
    {"https://example.org", "https://example.org"},
    {"https://example.org/", "https://example.org"},
    {"HTTPS://Example.ORG/Path", "https://example.org"},
    {"http://example.org:8080/a?b=c#d", "http://example.org:8080"},
    {"https://example.org:443/", "https://example.org"},
    {"http://example.org:443/", "http://example.org:443"},
    {"ws://example.org:80/v1/realtime", "ws://example.org"},
    {"wss://example.org?x", "wss://example.org"},
    {"https://example.org#part", "https://example.org"},
    {"https://example.org:65535", "https://example.org:65535"},
    {"https://example.org:0443", "https://example.org"},
    {"ftp://example.org/", ""},
    {"file:///etc/hostname", ""},
    {"javascript:alert(1)", ""},
    {"https:example.org", ""},
    {"https:/example.org", ""},
    {"//example.org/", ""},
    {"example.org", ""},
    {"", ""},
    {":", ""},
    {"https", ""},
    {"https://example.org:", ""},
    {"https://example.org:/", ""},
    {"https://example.org:0/", ""},
    {"https://example.org:65536/", ""},
    {"https://example.org:99999999999999999999/", ""},
    {"https://example.org:port/", ""},
    {"https://example.org:80port/", ""},
    {"https://example.org:+80/", ""},
    {"https://example.org:-80/", ""},
    {"https://example.org:80:80/", ""},

    // This machine
    {"http://127.0.0.1", "http://127.0.0.1", true},
    {"http://127.0.0.1:8080/in", "http://127.0.0.1:8080", true},
    {"http://127.255.255.254", "http://127.255.255.254", true},
    {"http://localhost:1", "http://localhost:1", true},
    {"ws://LocalHost", "ws://localhost", true},
    {"http://[::1]", "http://[::1]", true},
    {"http://[::1]:8080/", "http://[::1]:8080", true},
    {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]", true},
    {"http://128.0.0.1", "http://128.0.0.1"},
    {"http://0.0.0.0", "http://0.0.0.0"},
    {"http://[::2]", "http://[::2]"},
    {"http://[2001:DB8::1]:8080", "http://[2001:db8::1]:8080"},

    // Names that look like this machine
    {"http://127.0.0.1.example.org", "http://127.0.0.1.example.org"},
    {"http://127.0.0.1.example.org:80/in", "http://127.0.0.1.example.org"},
    {"http://127.example.org", "http://127.example.org"},
    {"http://127.0.0.1example.org", "http://127.0.0.1example.org"},
    {"http://localhost.example.org", "http://localhost.example.org"},
    {"http://localhost.", "http://localhost."},
    {"http://x.localhost", "http://x.localhost"},
    {"http://example.org/127.0.0.1", "http://example.org"},
    {"http://example.org?@127.0.0.1", "http://example.org"},
    {"http://example.org#@127.0.0.1/", "http://example.org"},

    // Numbers that a resolver takes for an IPv4 address
    {"http://127.1", ""},
    {"http://2130706433/", ""},
    {"http://0x7f000001/", ""},
    {"http://0x7f.0.0.1/", ""},
    {"http://0177.0.0.1", ""},
    {"http://127.0.0.1.", ""},
    {"http://127.0.0.256/", ""},
    {"http://1.2.3.4.5/", ""},
    {"http://example.1", ""},

    // User names and passwords
    {"https://user@example.org/", ""},
    {"https://user:password@example.org/", ""},
    {"https://example.org@127.0.0.1/", ""},
    {"http://127.0.0.1:80@example.org/", ""},
    {"https://", ""},
    {"https:///path", ""},
    {"https://:443/", ""},
    {"https://?x", ""},
    {"https://.example.org", ""},
    {"https://example..org", ""},
    {"https://example.org.", "https://example.org."},
    {"https://exam ple.org", ""},
    {"https://exam%70le.org", ""},
    {"https://exa\xCC\x88mple.org", ""},
    {"https://example.org\\@127.0.0.1/", ""},
    {"https://under_score.example.org", "https://under_score.example.org"},
    {"https://xn--bcher-kva.example", "https://xn--bcher-kva.example"},
    {"https://" + std::string(64, 'a') + ".org", ""},
    {"https://[::1", ""},
    {"https://::1/", ""},
    {"https://[127.0.0.1]/", ""},
    {"https://[::1%25eth0]/", ""},
    {"https://[::1]x/", ""},
    {"https://[v1.x]/", ""},
    {"https://[]/", ""},

    // The rest
    {"https://example.org//double", "https://example.org"},
    {"https://example.org//double:port", "https://example.org"},
    {"https://example.org/a b", ""},
    {"https://example.org/a%2", ""},
    {"https://example.org/a\r\nHost: b", ""},
    {" https://example.org/", ""},
    {"https://example.org/ ", ""},
    {std::string("https://example.org/\0", 21), ""},
};

} // namespace

TEST_P(WebAddressTest, ParsesUnambiguousAddressesOnly) {
    const auto address = WebAddress::parse(GetParam().text);
    ASSERT_EQ(address.has_value(), !GetParam().origin.empty());
    if (!address)
        return;
    EXPECT_EQ(address->origin(), GetParam().origin);
    EXPECT_EQ(address->isLoopback(), GetParam().isLoopback);
    // Parsing its text gives the same address.
    const auto again = WebAddress::parse(address->text());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), address->text());
    EXPECT_EQ(again->port(), address->port());
}

INSTANTIATE_TEST_SUITE_P(Rows, WebAddressTest, testing::ValuesIn(rows));

TEST(WebAddress, KeepsPathQueryAndFragmentAsTheyAre) {
    EXPECT_EQ(WebAddress::parse("HTTP://EXAMPLE.org:80/A/%7e?B=c%20d#E")->text(),
              "http://example.org/A/%7e?B=c%20d#E");
}

TEST(WebAddress, IsConfidentialWithEncryptionOrOnThisMachine) {
    EXPECT_TRUE(WebAddress::parse("https://example.org")->isConfidential());
    EXPECT_TRUE(WebAddress::parse("wss://example.org")->isConfidential());
    EXPECT_TRUE(WebAddress::parse("http://127.0.0.1")->isConfidential());
    EXPECT_FALSE(WebAddress::parse("http://example.org")->isConfidential());
    EXPECT_FALSE(WebAddress::parse("ws://127.0.0.1.example.org")->isConfidential());
}

TEST(WebAddress, RecognizesUriReferences) {
    for (const char* text : {"https://example.org/v2/", "http://127.0.0.1.example.org", "path/only", "?x",
                             "mailto:a@b.c", "https://user@example.org/$(X)"})
        EXPECT_TRUE(isUriReference(text)) << text;
    for (const char* text : {"https://example.org:port/", "https://exam ple.org", "http://[::1", "a%2"})
        EXPECT_FALSE(isUriReference(text)) << text;
}

} // namespace sonvale::base
