/*
 * Runs a table of requests through four access policies and checks which are let in, then checks
 * the helpers that recognise loopback addresses and make tokens. Each policy differs in the
 * address it serves or in whether it wants a token, and each request in its Host header, its
 * Origin or the place it carries the token. A policy answers with an optional reason for refusal,
 * and an empty one means the request may pass.
 */
#include "http/access_policy.h"

#include <gtest/gtest.h>

namespace bench::http {
namespace access_policy_test {

struct AccessCase {
  // Becomes the last part of the test's name, so it must be unique and made of characters
  // GoogleTest accepts there: no spaces or dashes.
  const char* name;
  AccessPolicy policy;
  AccessPolicy::Request request;
  bool allowed;
};

// Wants no token: a matching Host is enough when no Origin is sent.
const AccessPolicy loopback{.host = "127.0.0.1", .port = 8080};
// Being on loopback does not excuse a request from the token once one is set.
const AccessPolicy loopback_with_token{.host = "127.0.0.1", .port = 8080, .token = "s3cret"};
// The wildcard address can be reached under many addresses, so a numeric one in Host is accepted,
// IPv4 or bracketed IPv6, while a name is refused even with the right token.
const AccessPolicy everywhere{.host = "0.0.0.0", .port = 8080, .token = "s3cret"};
// Only this very address passes as Host; here localhost is refused, though a loopback policy
// accepts it.
const AccessPolicy one_address{.host = "192.168.1.5", .port = 8080, .token = "s3cret"};

class AccessPolicyTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessPolicyTest, DecidesWhoMayAsk) {
  const AccessCase& test = GetParam();
  const auto refusal = test.policy.refusal(test.request);
  // The reason is printed when a case fails, which shows which check turned the request away.
  EXPECT_EQ(!refusal.has_value(), test.allowed) << (refusal ? *refusal : "allowed");
}

// The port is part of the match for both Host and Origin: 8081 or no port is refused where 8080 is
// served. The wrong tokens are one character short and one too long, so a comparison that stopped
// at the shorter length would fail here.
INSTANTIATE_TEST_SUITE_P(
    Requests, AccessPolicyTest,
    ::testing::Values(
        AccessCase{"LoopbackByAddress", loopback, {.host_header = "127.0.0.1:8080"}, true},
        AccessCase{"LoopbackByName", loopback, {.host_header = "localhost:8080"}, true},
        AccessCase{"NoHostHeader", loopback, {}, false},
        AccessCase{"WrongPort", loopback, {.host_header = "127.0.0.1:8081"}, false},
        AccessCase{"NoPort", loopback, {.host_header = "127.0.0.1"}, false},
        // A name an attacker's page points at 127.0.0.1 (DNS rebinding).
        AccessCase{"ReboundName", loopback, {.host_header = "attacker.example:8080"}, false},
        AccessCase{"OwnOrigin", loopback, {.host_header = "127.0.0.1:8080", .origin = "http://127.0.0.1:8080"}, true},
        AccessCase{"ForeignOrigin", loopback, {.host_header = "127.0.0.1:8080", .origin = "http://attacker.example"}, false},
        AccessCase{"OriginOfAnotherPort", loopback,
                   {.host_header = "127.0.0.1:8080", .origin = "http://127.0.0.1:9999"}, false},
        AccessCase{"NullOrigin", loopback, {.host_header = "127.0.0.1:8080", .origin = "null"}, false},
        AccessCase{"TokenMissing", loopback_with_token, {.host_header = "127.0.0.1:8080"}, false},
        AccessCase{"TokenInQuery", loopback_with_token, {.host_header = "127.0.0.1:8080", .query_token = "s3cret"}, true},
        AccessCase{"TokenWrong", loopback_with_token, {.host_header = "127.0.0.1:8080", .query_token = "s3cre"}, false},
        AccessCase{"TokenLonger", loopback_with_token,
                   {.host_header = "127.0.0.1:8080", .query_token = "s3cret!"}, false},
        AccessCase{"TokenAsBearer", loopback_with_token,
                   {.host_header = "127.0.0.1:8080", .authorization = "Bearer s3cret"}, true},
        AccessCase{"TokenAsOtherScheme", loopback_with_token,
                   {.host_header = "127.0.0.1:8080", .authorization = "Basic s3cret"}, false},
        AccessCase{"EverywhereByAddress", everywhere, {.host_header = "10.0.0.7:8080", .query_token = "s3cret"}, true},
        AccessCase{"EverywhereByName", everywhere, {.host_header = "attacker.example:8080", .query_token = "s3cret"},
                   false},
        AccessCase{"EverywhereByIPv6Address", everywhere, {.host_header = "[fe80::1]:8080", .query_token = "s3cret"},
                   true},
        // Names dressed as addresses: a bracketed name, too many parts, no digits.
        AccessCase{"EverywhereBracketedName", everywhere,
                   {.host_header = "[evil.example]:8080", .query_token = "s3cret"}, false},
        AccessCase{"EverywhereSixParts", everywhere, {.host_header = "1.2.3.4.5.6:8080", .query_token = "s3cret"},
                   false},
        AccessCase{"EverywhereDotsOnly", everywhere, {.host_header = "...:8080", .query_token = "s3cret"}, false},
        AccessCase{"OneAddress", one_address, {.host_header = "192.168.1.5:8080", .query_token = "s3cret"}, true},
        AccessCase{"OneAddressOtherAddress", one_address, {.host_header = "10.0.0.7:8080", .query_token = "s3cret"},
                   false},
        AccessCase{"OneAddressNotLocalhost", one_address,
                   {.host_header = "localhost:8080", .query_token = "s3cret"}, false}),
    [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

TEST(AccessPolicy, TellsLoopbackAddressesAndMakesUnguessableTokens) {
  for (const char* address : {"127.0.0.1", "127.0.0.2", "::1", "localhost"}) EXPECT_TRUE(is_loopback(address)) << address;
  for (const char* address : {"0.0.0.0", "::", "192.168.1.5", "128.0.0.1"}) EXPECT_FALSE(is_loopback(address)) << address;
  const std::string token = random_token();
  EXPECT_EQ(token.size(), 32u);
  // A second call has to give another value, which a constant token would fail.
  EXPECT_NE(token, random_token());
}

}  // namespace access_policy_test
}  // namespace bench::http
