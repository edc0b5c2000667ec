// Values handed down the widget tree and children rebuilt by revision.
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/context_scope.h"
#include "ui/common/rebuild_host.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// The defaulted comparison is what lets a scope recognise an equal value and ignore it.
struct VisitContext {
    QString visitId;
    bool operator==(const VisitContext&) const = default;
};

class ContextScopeTest : public test::WidgetFixture {};

TEST_F(ContextScopeTest, TheNearestScopeAnswers) {
    QWidget outer;
    auto* inner = new QWidget(&outer);
    auto* leaf = new QLabel(inner);
    // The scope is attached to the widget it is built on, and a lookup climbs from the asking
    // widget through its parents.
    auto* outerScope = new ContextScope<VisitContext>(&outer, {QStringLiteral("v-outer")});
    EXPECT_EQ(findContext<VisitContext>(leaf)->visitId, "v-outer");
    // Added after the first lookup, yet the next one finds it, so the answer is worked out at each
    // call.
    new ContextScope<VisitContext>(inner, {QStringLiteral("v-inner")});
    EXPECT_EQ(findContext<VisitContext>(leaf)->visitId, "v-inner");
    EXPECT_EQ(findContext<VisitContext>(&outer)->visitId, "v-outer");
    // Scopes are told apart by the type they hold; a type without a scope gives null.
    EXPECT_EQ(findContext<int>(leaf), nullptr);
    QWidget stranger;
    EXPECT_EQ(findContext<VisitContext>(&stranger), nullptr);

    int changes = 0;
    int updates = 0;
    QObject::connect(outerScope, &ContextScopeBase::changed, [&] { ++changes; });
    QObject::connect(outerScope, &ContextScopeBase::updated, [&] { ++updates; });
    outerScope->set({QStringLiteral("v-outer")});
    outerScope->set({QStringLiteral("v-2")});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(updates, 1);  // an equal value is not taken
}

// Its own rule compares only visitId, so going from 0 to 5 rows counts as an update but not as a
// change for dependants.
struct RowsContext {
    QString visitId;
    int rows = 0;
    static bool changesDependants(const RowsContext& before, const RowsContext& after) {
        return before.visitId != after.visitId;
    }
};

TEST_F(ContextScopeTest, AChangeRuleDecidesWhenDependantsHearButTheValueAlwaysMoves) {
    QWidget host;
    auto* scope = new ContextScope<RowsContext>(&host, {QStringLiteral("v1"), 0});
    int changes = 0;
    int updates = 0;
    QObject::connect(scope, &ContextScopeBase::changed, [&] { ++changes; });
    QObject::connect(scope, &ContextScopeBase::updated, [&] { ++updates; });
    scope->set({QStringLiteral("v1"), 5});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(updates, 1);  // the value moved, though dependants do not hear of it
    EXPECT_EQ(findContext<RowsContext>(&host)->rows, 5);
    scope->set({QStringLiteral("v2"), 5});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(updates, 2);
}

TEST_F(ContextScopeTest, RebuildHostRebuildsOnlyWhenItsRevisionRises) {
    int built = 0;
    // Each build numbers its label, so the text tells which build made the child. The starting
    // revision is 3, so setting 3 or 2 builds nothing and 4 builds label "2".
    RebuildHost host([&](QWidget* parent) { return new QLabel(QString::number(++built), parent); }, 3, window());
    // A QPointer turns null when its widget is deleted, which lets the test see when the old child
    // goes.
    QPointer<QWidget> first = host.child();
    EXPECT_EQ(built, 1);
    host.setRevision(3);
    host.setRevision(2);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(host.child(), first);
    host.setRevision(4);
    EXPECT_EQ(built, 2);
    EXPECT_NE(host.child(), first);
    EXPECT_EQ(qobject_cast<QLabel*>(host.child())->text(), "2");
    test::settle();
    EXPECT_TRUE(first.isNull());  // the old child is gone once events ran
    EXPECT_EQ(host.revision(), 4);
}

} // namespace
} // namespace his
