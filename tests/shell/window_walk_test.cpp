// A walk through every window of the program, as a curious member takes it: every button of every
// window that shows is clicked, every item of every menu that pops up is chosen, every window is closed
// and opened again, and the member answers every question with No (and "Не сохранять" where unsaved
// work would go, so that every window really closes). Nothing may crash; CI runs it under
// AddressSanitizer and UndefinedBehaviorSanitizer, so neither may a freed or misused object.
#include "generator/field_panel.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "generator/value_picker.h"
#include "post/post_window.h"
#include "shell/main_menu.h"
#include "shell_fixture.h"
#include "support/test_files.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace relquill::test {
namespace {

// Buttons that close or put away their window, in the order the walk clicks them, after the rest.
const QStringList kClosers{QStringLiteral("генерировать"), QStringLiteral("войти"), QStringLiteral("OK"),
                           QStringLiteral("отмена")};

class WindowWalk : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(copyTree(QStringLiteral(RELQUILL_DATA_DIR), m_folder.path()));
        m_fakes.messageBoxes.setDefaultSaveAnswer(MessageBoxes::SaveAnswer::Discard);
    }

    QList<QWidget*> shownWindows() {
        QList<QWidget*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && !qobject_cast<QMenu*>(window))
                windows << window;
        }
        for (QWidget* window : windows)
            m_seen.insert(QString::fromLatin1(window->metaObject()->className()));
        // Qt keeps its windows in a hash: the walk takes them in an order of its own, the same in every
        // run, with the main window last, as its menu unloads the forms whose buttons are still to come.
        std::stable_sort(windows.begin(), windows.end(), [this](QWidget* a, QWidget* b) {
            const auto key = [this](QWidget* w) {
                return std::make_pair(w == &window(), QString::fromLatin1(w->metaObject()->className()));
            };
            return key(a) < key(b);
        });
        return windows;
    }

    // Chooses every item of every menu that is open, submenus included, each from a fresh pop-up of
    // its menu as far as the menu is still there.
    void chooseEveryItemOfOpenMenus() {
        for (int round = 0; round < 10; ++round) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menu->hide();
            chooseEveryItem(menu);
        }
    }
    void chooseEveryItem(QMenu* menu) {
        const QPointer<QMenu> alive(menu);
        for (QAction* action : menu->actions()) {
            if (!alive)
                return;
            if (QMenu* sub = action->menu()) {
                chooseEveryItem(sub);
                continue;
            }
            if (action->isSeparator() || !action->isEnabled() || !visitFirstTime(action))
                continue;
            action->trigger();
            settle();
        }
    }

    // Clicks every button of every window that shows, windows that open on the way included, each
    // button once in a walk.
    void clickEverything() {
        for (int pass = 0; pass < 4; ++pass) {
            bool clicked = false;
            QList<QPointer<QWidget>> windows; // a click may take a window away
            for (QWidget* window : shownWindows())
                windows << window;
            for (const QPointer<QWidget>& window : windows) {
                if (!window || !window->isVisible())
                    continue;
                QList<QPointer<QAbstractButton>> buttons;
                QList<QPointer<QAbstractButton>> closers;
                for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                    (kClosers.contains(button->text()) ? closers : buttons) << button;
                std::stable_sort(closers.begin(), closers.end(), [](const auto& a, const auto& b) {
                    return kClosers.indexOf(a->text()) < kClosers.indexOf(b->text());
                });
                buttons += closers;
                for (const QPointer<QAbstractButton>& button : buttons) {
                    if (!button || !button->isVisible() || !button->isEnabled() || !visitFirstTime(button))
                        continue;
                    clicked = true;
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                    settle();
                    chooseEveryItemOfOpenMenus();
                }
            }
            if (!clicked)
                return;
        }
    }

    // The member closes every window but the main one with its frame's close button.
    void closeEveryOtherWindow() {
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : shownWindows())
            windows << window;
        for (const QPointer<QWidget>& window : windows) {
            if (window && window != &this->window())
                window->close();
            settle();
        }
    }

    // Goes through every field of the form, and where a field has a value picker, opens it, marks the
    // first value and closes it with OK.
    void visitEveryField(ReleaseForm& form) {
        for (int field = 0; field < form.fieldCount(); ++field) {
            form.fieldList()->setCurrentRow(field);
            settle();
            QPushButton* plus = form.panel(field)->plusButton();
            if (!plus || !plus->isVisible() || !plus->isEnabled())
                continue;
            QTest::mouseClick(plus, Qt::LeftButton);
            settle();
            ValuePicker* picker = form.valuePicker();
            EXPECT_TRUE(picker->isVisible());
            m_seen.insert(QString::fromLatin1(picker->metaObject()->className()));
            if (auto* list = picker->findChild<QListWidget*>(); list && list->count() > 0)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(0)).center());
            for (QPushButton* button : picker->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            settle();
            EXPECT_FALSE(picker->isVisible());
        }
    }

    ReleaseForm& createForm(int section) {
        SectionChooser& chooser = m_root->sectionChooser();
        // A pick by keyboard, as a program's own change of the list is no pick.
        QComboBox* list = chooser.sectionList();
        list->setFocus();
        if (list->currentIndex() == section)
            QTest::keyClick(list, section > 0 ? Qt::Key_Up : Qt::Key_Down);
        while (list->currentIndex() < section)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > section)
            QTest::keyClick(list, Qt::Key_Up);
        const std::size_t before = m_root->releaseForms().size();
        QTest::mouseClick(chooser.createButton(), Qt::LeftButton);
        settle();
        if (m_root->releaseForms().size() != before + 1)
            throw std::runtime_error("no new Release form");
        return *m_root->releaseForms().back();
    }

    // Picks the first template, so that "генерировать" opens the Post window.
    static void pickTemplate(ReleaseForm& form) {
        if (form.templateList()->count() > 0)
            form.templateList()->setCurrentIndex(0);
    }

    static void settle() {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }

    // True the first time in this round; the mark goes with the object, so a new one made where a
    // deleted one was is new to the walk.
    bool visitFirstTime(QObject* object) const {
        if (object->property(kWalked).toInt() == m_round)
            return false;
        object->setProperty(kWalked, m_round);
        return true;
    }

    static constexpr char kWalked[] = "walkedInRound";
    QSet<QString> m_seen; // the kinds of window that showed
    int m_round = 0;
};

TEST_F(WindowWalk, EveryButtonMenuItemAndWindowOpenedUsedClosedAndOpenedAgain) {
    startProgram();
    MainWindow& main = window();
    const int sections = m_root->sectionChooser().sectionList()->count();
    ASSERT_GT(sections, 0);

    for (m_round = 1; m_round <= 2; ++m_round) {
        SCOPED_TRACE(m_round);
        // Every bundled section's form, with a template, so its "генерировать" reaches the Post window
        // and its tag buttons, and "просмотр" the preview.
        for (int section = 0; section < sections; ++section) {
            ReleaseForm& form = createForm(section);
            visitEveryField(form);
            pickTemplate(form);
        }
        // The chat window and the log-in window, as the main window's "сервис" and "войти" ask for them.
        emit main.serviceClicked();
        emit main.loginClicked();
        settle();
        // "выйти" is answered No (the fake's default) until the end.
        clickEverything();
        ASSERT_FALSE(m_root->hasEnded());
        // Every menu item of the main window's menu (About, help, rules, open, unload the forms).
        for (int item = 0; item < MainMenu::kItemCount; ++item) {
            if (QAction* action = main.menu()->item(item);
                action && !action->menu() && !action->isSeparator())
                action->trigger();
            settle();
        }
        clickEverything();

        // To the tray and back, by the frame's close button and by minimising.
        main.close();
        settle();
        EXPECT_FALSE(main.isVisible());
        m_tray->release();
        settle();
        EXPECT_TRUE(main.isVisible());
        main.setWindowState(Qt::WindowMinimized);
        settle();
        m_tray->release();
        settle();
        EXPECT_TRUE(main.isVisible());

        closeEveryOtherWindow();
        ASSERT_FALSE(m_root->hasEnded());
        for (const char* kind : {"relquill::MainWindow", "relquill::LoginWindow", "relquill::ReleaseForm",
                                 "relquill::ValuePicker", "relquill::PostWindow", "relquill::PreviewWindow",
                                 "relquill::AboutWindow", "relquill::ChatWindow", "relquill::AnnounceDialog"})
            EXPECT_TRUE(m_seen.contains(QLatin1String(kind))) << kind << " never showed";
        m_seen.clear();
        EXPECT_EQ(shownWindows(), QList<QWidget*>{&main});
    }

    // The end: "выйти", answered Yes.
    QAbstractButton* exit = nullptr;
    for (QAbstractButton* button : main.findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("выйти"))
            exit = button;
    }
    ASSERT_NE(exit, nullptr);
    m_fakes.messageBoxes.setNextAnswer(true);
    QTest::mouseClick(exit, Qt::LeftButton);
    settle();
    EXPECT_TRUE(m_root->hasEnded());
    m_root.reset();
    settle();
}

} // namespace
} // namespace relquill::test
