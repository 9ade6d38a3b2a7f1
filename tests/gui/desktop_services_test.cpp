// What the desktop's services receive from the window: the input method nothing of a password, a screen reader the
// main window with its title and buttons.

#include "app/access_dialog.h"
#include "tests/gui/gui_support.h"

#include <QAccessible>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <gtest/gtest.h>
#include <map>

namespace bolvexa::testing {
namespace {

// Every query an input method can make of the focused field.
std::vector<Qt::InputMethodQuery> everyQuery() {
    std::vector<Qt::InputMethodQuery> queries;
    for (unsigned bit = 0; bit < 32; ++bit) {
        queries.push_back(static_cast<Qt::InputMethodQuery>(1U << bit));
    }
    return queries;
}

// The answers the input method receives from the focused object, asked both ways the platform plugins ask: one query
// event for everything (byQuery), and one call through the meta-object for each query, with and without a point
// (where the cursor would go for a click there); every holds them all.
struct Answers {
    std::map<Qt::InputMethodQuery, QVariant> byQuery;
    std::vector<std::pair<Qt::InputMethodQuery, QVariant>> every;
};

Answers askFocusedObject(const QWidget& field) {
    Answers answers;
    QInputMethodQueryEvent all(Qt::ImQueryAll);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &all);
    const QPointF middle(field.width() / 2.0, field.height() / 2.0);
    for (const Qt::InputMethodQuery query : everyQuery()) {
        answers.byQuery[query] = all.value(query);
        answers.every.emplace_back(query, all.value(query));
        answers.every.emplace_back(query, QGuiApplication::inputMethod()->queryFocusObject(query, QVariant()));
        answers.every.emplace_back(query, QGuiApplication::inputMethod()->queryFocusObject(query, middle));
    }
    return answers;
}

// A dialog of the program with a password field: the field, and beside it an ordinary field where there is one.
struct FieldCase {
    const char* name;
    std::function<QDialog*()> make;
    const char* passwordField;
    const char* ordinaryField;
};

void PrintTo(const FieldCase& fieldCase, std::ostream* out) {
    *out << fieldCase.name;
}

class PasswordFieldInputMethod : public ::testing::TestWithParam<FieldCase> {};

// Typed into a password field, the password reaches the field but no answer to the input method: not the text around
// the cursor, before or after it, not the selection, and not the cursor's place, which would tell its length. The
// input method still serves the field (an on-screen keyboard, a composed letter), told that the text is hidden and
// sensitive.
TEST_P(PasswordFieldInputMethod, TellsTheInputMethodNothingOfThePassword) {
    const QString first = QStringLiteral("Qx7kulcs");
    const QString second = QStringLiteral("Zt4titok");
    const QString password = first + second;
    std::unique_ptr<QDialog> dialog(GetParam().make());
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(GetParam().passwordField));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_EQ(QGuiApplication::focusObject(), field);
    typeText(field, password);
    ASSERT_EQ(field->text(), password);

    // The cursor in the middle of the password, then the whole of it selected.
    for (qsizetype i = 0; i < second.size(); ++i) {
        QTest::keyClick(field, Qt::Key_Left);
    }
    ASSERT_EQ(field->cursorPosition(), first.size());
    for (const bool selectAll : {false, true}) {
        if (selectAll) {
            field->selectAll();
            ASSERT_TRUE(field->hasSelectedText());
        }
        Answers answers = askFocusedObject(*field);
        for (const auto& [query, value] : answers.every) {
            const QString shown = value.toString();
            EXPECT_FALSE(shown.contains(first) || shown.contains(second))
                << "query " << query << " answered " << shown.toStdString() << (selectAll ? " (all selected)" : "");
        }
        for (const Qt::InputMethodQuery query :
             {Qt::ImSurroundingText, Qt::ImCurrentSelection, Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor}) {
            EXPECT_EQ(answers.byQuery[query].toString(), QString()) << "query " << query;
        }
        for (const Qt::InputMethodQuery query : {Qt::ImCursorPosition, Qt::ImAnchorPosition, Qt::ImAbsolutePosition}) {
            EXPECT_EQ(answers.byQuery[query].toInt(), 0) << "query " << query;
        }
        EXPECT_EQ(field->text(), password) << "asking changed the field";
    }

    const auto hints =
        Qt::InputMethodHints(QGuiApplication::inputMethod()->queryFocusObject(Qt::ImHints, QVariant()).toInt());
    EXPECT_TRUE(hints.testFlag(Qt::ImhHiddenText));
    EXPECT_TRUE(hints.testFlag(Qt::ImhSensitiveData));
    EXPECT_TRUE(hints.testFlag(Qt::ImhNoPredictiveText));
    EXPECT_TRUE(QGuiApplication::inputMethod()->queryFocusObject(Qt::ImEnabled, QVariant()).toBool());
    // A letter the input method composes still arrives.
    field->end(false);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("é"));
    QCoreApplication::sendEvent(field, &composed);
    EXPECT_EQ(field->text(), password + QStringLiteral("é"));
    field->clear();

    // The same questions, asked of an ordinary field beside it, get its text: the asking does reach a field's answers.
    if (GetParam().ordinaryField != nullptr) {
        auto* ordinary = dialog->findChild<QLineEdit*>(QString::fromLatin1(GetParam().ordinaryField));
        ASSERT_NE(ordinary, nullptr);
        ordinary->setFocus();
        ASSERT_EQ(QGuiApplication::focusObject(), ordinary);
        ordinary->setText(QStringLiteral("anna"));
        EXPECT_EQ(askFocusedObject(*ordinary).byQuery[Qt::ImSurroundingText].toString(), QStringLiteral("anna"));
    }
}

const FieldCase fieldCases[] = {
    {"AccountPasswordFirst", [] { return new PasswordDialog; }, "Password", nullptr},
    {"AccountPasswordRepeated", [] { return new PasswordDialog; }, "RepeatedPassword", nullptr},
    {"OtherAccountLogin", [] { return new AccountLoginDialog(QString()); }, "Password", "Account"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, PasswordFieldInputMethod, ::testing::ValuesIn(fieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// A screen reader announces the main window as a window, by its title, with its buttons inside it.
TEST(ScreenReader, HearsTheMainWindowAsAWindowWithItsTitleAndItsButtons) {
    Connection connection;
    MainWindow window(connection);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->role(), QAccessible::Window);
    EXPECT_EQ(announced->text(QAccessible::Name), window.windowTitle());
    QStringList buttons;
    for (int i = 0; i < announced->childCount(); ++i) {
        const QAccessibleInterface* child = announced->child(i);
        if (child != nullptr && child->role() == QAccessible::Button) {
            buttons << child->text(QAccessible::Name);
        }
    }
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Létrehoz"), QStringLiteral("Adatbásis törlése")}));
}

} // namespace
} // namespace bolvexa::testing
