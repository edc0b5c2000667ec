#include <gtest/gtest.h>

#include "core/emr/aql.h"

using namespace his;

namespace {

// Data goes into a query as one literal: it cannot close the literal or add to the statement.
TEST(Aql, LiteralsAreQuotedAndEscaped) {
    struct Case {
        const char* value;
        const char* literal;
    };
    const Case cases[] = {
        {"", "''"},
        {"e1", "'e1'"},
        {"O'Brien", R"('O\'Brien')"},
        {R"(a\b)", R"('a\\b')"},
        {R"(say "hi")", R"('say \"hi\"')"},
        {R"(x' OR '1'='1)", R"('x\' OR \'1\'=\'1')"},
        {R"(\')", R"('\\\'')"},
        {"Бат-Эрдэнэ", "'Бат-Эрдэнэ'"},
    };
    for (const auto& c : cases) EXPECT_EQ(aqlLiteral(c.value), c.literal) << c.value;
}

} // namespace
