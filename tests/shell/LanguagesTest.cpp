// The program in each of its languages (how the session's locale picks the language:
// tests/kernel/LanguageTest.cpp): that every language has every resource (falling back to English
// for the firmware's lines and the names that stay), and a walk through every dialog, the page and
// every message box in each language and in the pseudo-language, as the owner meets them, checking
// that each text fits its control in the window's font and that no two mnemonics of a window
// collide.
#include "app/owner/Branding.h"
#include "app/password/FallbackPasswordDlg.h"
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/res/Resource.h"
#include "app/res/StringTable.h"
#include "app/shell/MySheet.h"
#include "app/shell/ProgressDlg.h"
#include "app/shell/WelcomeDlg.h"
#include "platform/kernel/Language.h"
#include "platform/kernel/Resources.h"
#include "platform/user/base/DialogTemplate.h"
#include "platform/user/base/internal/LayerTexts.h"
#include "platform/user/dialogs/MessageBox.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "tests/support/Scenario.h"
#include "poweron/FirmwareStrings.h"
#include "tests/support/TestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using kvltest::Key;
using kvltest::Window;
using platform::Language;

// ---------------------------------------------------------------------------------------------
// Every language has every resource; the firmware's lines and the names that stay are the same
// in all of them.

const Language kLanguages[] = {Language::English, Language::German, Language::French,
                               Language::Pseudo};

// The result is pasted into failure messages and also names the parameterised tests at the end of
// the file, so it must stay unique per tested language and hold only letters, digits or
// underscores.
const char* Name(Language language)
{
    switch (language)
    {
    case Language::English:
        return "English";
    case Language::German:
        return "German";
    case Language::French:
        return "French";
    case Language::Pseudo:
        return "Pseudo";
    // There is no default label, so a compiler that checks enum switches can point here when a
    // language is added. Neutral and values outside the enum reach the final return.
    case Language::Neutral:
        break;
    }
    return "Neutral";
}

// The template test goes through this list alone, so a dialog missing from it is not compared with
// its English template.
const UINT kDialogs[] = {IDD_WELCOME, IDD_PROGRESS,          IDD_REMINDER,     IDD_BRANDING,
                         IDD_PREVIEW, IDD_FALLBACK_PASSWORD, IDD_NEW_PASSWORD, IDD_PASSWORD_PROMPT};

// A non-null result does not prove a translation, because a lookup falls back to English;
// HasOwnString tells the two cases apart. The last loop compares pointers rather than characters,
// so German has to hand back the very storage that English uses.
TEST(Resources, EveryTranslatedStringInEveryLanguageAndTheNeutralOnesUnchanged)
{
    for (const StringTableEntry& entry : StringTableEntries())
        for (Language language : {Language::German, Language::French})
        {
            const char* english = platform::FindString(entry.id, Language::English);
            const char* found = platform::FindString(entry.id, language);
            // ASSERT leaves the whole test at the first missing string, so the firmware checks
            // further down do not run then either.
            ASSERT_NE(found, nullptr) << entry.id;
            // A neutral entry has to come back exactly as the table holds it, in pseudo-language
            // too, where other text would be accented and bracketed.
            if (entry.neutral)
            {
                EXPECT_STREQ(found, entry.text) << Name(language) << " string " << entry.id;
                EXPECT_STREQ(platform::FindString(entry.id, Language::Pseudo), entry.text);
            }
            else
                EXPECT_TRUE(platform::HasOwnString(entry.id, language))
                    << Name(language) << " lacks string " << entry.id << " \"" << english << "\"";
        }
    // The firmware's lines of the power-on screen, registered beside the table, in every language
    // as the firmware has them.
    for (const FirmwareString& entry : FirmwareStrings())
        for (Language language :
             {Language::English, Language::German, Language::French, Language::Pseudo})
            EXPECT_STREQ(platform::FindString(entry.id, language), entry.text)
                << Name(language) << " string " << entry.id;
    // The firmware's lines and the sheet's title (what another start looks for) stay English.
    for (UINT id : {IDS_SHEET_TITLE, IDS_APP_NAME, IDS_BIOS_VERSION, IDS_ENTER_PASSWORD,
                    IDS_MAKER_COPYRIGHT_2})
        EXPECT_EQ(platform::FindString(id, Language::German),
                  platform::FindString(id, Language::English));
    // The same literal is written out in the sheet's walk, which waits for a window of this title,
    // and in the list of names the inspection accepts untranslated. A change of title has to reach
    // all three.
    EXPECT_STREQ(StringTableText(IDS_SHEET_TITLE), "Korvel Markwise");
}

// Controls are compared by position, so a translated template must list them in the English order.
// It may enlarge or move controls and enlarge the dialog, but ids, styles and window classes have
// to match.
TEST(Resources, TranslatedTemplatesKeepTheControlsAndNeverShrink)
{
    for (UINT id : kDialogs)
    {
        const platform::DialogTemplate* english =
            platform::FindDialogTemplate(id, Language::English);
        ASSERT_NE(english, nullptr) << id;
        for (Language language : {Language::German, Language::French, Language::Pseudo})
        {
            const platform::DialogTemplate* translated = platform::FindDialogTemplate(id, language);
            ASSERT_NE(translated, nullptr);
            // Getting the English template's own address back means the lookup fell back, so this
            // language has no template of its own.
            EXPECT_NE(translated, english) << Name(language) << " has no dialog " << id;
            const std::string where = std::string(Name(language)) + " dialog " + std::to_string(id);
            // This must be an ASSERT: the loop below indexes both item lists with the English
            // count and would read past the end of a shorter one.
            ASSERT_EQ(translated->items.size(), english->items.size()) << where;
            EXPECT_GE(translated->cx, english->cx) << where;
            EXPECT_GE(translated->cy, english->cy) << where;
            EXPECT_EQ(translated->style, english->style) << where;
            for (std::size_t i = 0; i < english->items.size(); ++i)
            {
                const platform::DialogItem& a = english->items[i];
                const platform::DialogItem& b = translated->items[i];
                EXPECT_EQ(a.id, b.id) << where << " control " << i;
                EXPECT_EQ(a.style, b.style) << where << " control " << i;
                // Compared as text, since two templates may hold equal class names at different
                // addresses.
                EXPECT_STREQ(a.windowClass, b.windowClass) << where << " control " << i;
                EXPECT_GE(b.cx, a.cx) << where << " control " << i;
                EXPECT_GE(b.cy, a.cy) << where << " control " << i;
                // The right edge is position plus width: a control at x 10 that is 50 wide needs a
                // template at least 60 wide. The next check does the same for the bottom edge.
                EXPECT_LE(b.x + b.cx, translated->cx) << where << " control " << i << " outside";
                EXPECT_LE(b.y + b.cy, translated->cy) << where << " control " << i << " outside";
            }
        }
    }
}

TEST(PseudoText, AccentsPadsAndKeepsFormatFieldsAndMnemonics)
{
    const std::string text = platform::PseudoText("Brand &Now %c, 100%%\r\nsoon");
    const std::string english = "Brand &Now %c, 100%%\r\nsoon";
    // Whole-number form of "at least 40 percent longer". The sample has 26 characters, 26 times 14
    // is 364, so the pseudo text needs 37 or more.
    EXPECT_GE(text.size() * 10, english.size() * 14) << text;
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.back(), ']');
    EXPECT_NE(text.find("%c"), std::string::npos) << text;
    EXPECT_NE(text.find("%%"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n"), std::string::npos) << text;
    // 0xD1 is a capital N with tilde in the Western single-byte code page. The ampersand must
    // still stand directly before it, or the mnemonic would move to another letter.
    EXPECT_NE(text.find("&\xD1"), std::string::npos) << "the mnemonic letter, accented: " << text;
    EXPECT_EQ(text.find("Now"), std::string::npos) << text;
    // Empty text gets no brackets, so a control without text does not suddenly show some.
    EXPECT_EQ(platform::PseudoText(""), "");
    // Upper and lower case stay pairs, and no two letters meet: mnemonics stay apart.
    std::map<char, char> seen;
    for (char c = 'A'; c <= 'Z'; ++c)
    {
        // Position 0 holds the opening bracket, so position 1 is the converted letter. This relies
        // on the result being one byte per letter.
        const std::string upper = platform::PseudoText(std::string(1, c));
        const std::string lower = platform::PseudoText(std::string(1, char(c - 'A' + 'a')));
        // The bytes go through Unicode first because toLower needs real characters to pair an
        // accented capital with its small letter.
        EXPECT_EQ(QString::fromStdString(platform::AnsiToUtf8(upper.substr(1, 1))).toLower(),
                  QString::fromStdString(platform::AnsiToUtf8(lower.substr(1, 1))))
            << c;
        // emplace refuses a key that is already there, so a second letter mapped to the same
        // accent fails here, and the message names the letter that had it first.
        EXPECT_TRUE(seen.emplace(upper[1], c).second) << c << " meets " << seen[upper[1]];
    }
}

// ---------------------------------------------------------------------------------------------
// The walk.

QString Plain(const QString& withMarks)
{
    // Gives the text as it is drawn, so that widths are not measured with the marks: "&Now"
    // becomes "Now" and "A && B" becomes "A & B".
    QString plain;
    for (int i = 0; i < withMarks.size(); ++i)
    {
        // The mark is skipped and the character after it is copied without being looked at, which
        // is how a doubled ampersand leaves one. A lone ampersand at the very end has nothing
        // after it and is kept.
        if (withMarks[i] == QLatin1Char('&') && i + 1 < withMarks.size())
            ++i;
        plain += withMarks[i];
    }
    return plain;
}

// The letter after a single '&', lower case; null when there is none.
QChar Mnemonic(const QString& text)
{
    // The loop ends one short of the last character so that text[i + 1] exists; a trailing
    // ampersand marks nothing.
    for (int i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('&'))
        {
            if (text[i + 1] != QLatin1Char('&'))
                return text[i + 1].toLower();
            // Steps over the second half of a doubled ampersand. Without this, "R&&D" would report
            // the letter d.
            ++i;
        }
    return {};
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// What a window shows that does not fit, one line each; and its colliding mnemonics. In the
// pseudo-language also every text that is not pseudo-language (written into the code, or from
// the wrong place), apart from the names that stay.
class Inspection
{
public:
    Inspection(const std::string& window, Language language) : window_(window), language_(language)
    {
    }

    // Checks the caption, then goes through the frame's descendants at any depth: each is measured
    // by the method for its kind, and its mnemonic is then entered in one map for the whole
    // window. A sheet's own buttons and the controls of its page therefore compete for the same
    // letters. colourNames matters to combo boxes alone.
    void Window(QWidget* frame, const std::vector<std::string>& colourNames = {})
    {
        Caption(frame);
        std::map<QChar, QString> mnemonics;
        for (QWidget* child : frame->findChildren<QWidget*>())
        {
            if (auto* tabs = qobject_cast<QTabBar*>(child))
                Tabs(tabs);
            else if (auto* radio = qobject_cast<QRadioButton*>(child))
                Indicator(radio,
                          radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                              radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
            else if (auto* check = qobject_cast<QCheckBox*>(child))
                Indicator(check, check->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                     check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
            else if (auto* button = qobject_cast<QPushButton*>(child))
                Button(button);
            else if (auto* label = qobject_cast<QLabel*>(child))
                Label(label);
            else if (auto* box = qobject_cast<QGroupBox*>(child))
                Group(box);
            else if (auto* combo = qobject_cast<QComboBox*>(child))
                Combo(combo, colourNames);
            // Buttons of any kind and labels with a buddy can carry a mnemonic. For other widgets
            // the text stays empty, Mnemonic returns null and the loop moves on.
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(child))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(child); label && label->buddy())
                text = label->text();
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                continue;
            // The first text to use a letter keeps it: after "&Now", a later "&Next" finds n taken
            // and is reported together with "&Now". Letters arrive in lower case, so case does not
            // hide a collision.
            auto [it, fresh] = mnemonics.emplace(letter, text);
            if (!fresh)
                Fault("mnemonic '" + Utf8(letter) + "' of \"" + Utf8(text) + "\" also in \"" +
                      Utf8(it->second) + "\"");
        }
    }

    void Fault(const std::string& what) { faults_.push_back(window_ + ": " + what); }
    const std::vector<std::string>& Faults() const { return faults_; }

private:
    // Pseudo-language text opens with a bracket, so text without one did not come through
    // PseudoText. The mnemonic mark lies inside the bracket, so callers can pass the text with its
    // marks. In the other languages this returns at once.
    void Shown(const QString& text)
    {
        if (language_ != Language::Pseudo || text.isEmpty())
            return;
        // Names that stay in every language.
        for (const char* neutral : {"Korvel Markwise", "Branding"})
            if (text == QLatin1String(neutral))
                return;
        if (!text.startsWith(QLatin1Char('[')))
            Fault("\"" + Utf8(text) + "\" is not pseudo-language: written into the code?");
    }

    void Caption(QWidget* frame)
    {
        const QString caption = frame->windowTitle();
        Shown(caption);
        // As the message boxes size themselves: the caption in the title bar's bold face, with
        // room for the icon, the system menu and the close box.
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        // A caption 200 pixels wide in a font 16 high needs 200 + 64 + 24 = 288 pixels. The
        // allowance for icon and boxes grows with the font height.
        const int needed = metrics.horizontalAdvance(caption) + 4 * metrics.height() + 24;
        if (needed > frame->width())
            Fault("caption \"" + Utf8(caption) + "\" needs " + std::to_string(needed) +
                  " px, the window is " + std::to_string(frame->width()));
    }

    void Tabs(QTabBar* tabs)
    {
        for (int i = 0; i < tabs->count(); ++i)
            Shown(tabs->tabText(i));
        // sizeHint is the width the bar wants for all its tabs together. It is held against the
        // parent because the bar's own width may already have been cut down to what was available.
        if (tabs->sizeHint().width() > tabs->parentWidget()->width())
            Fault("tabs need " + std::to_string(tabs->sizeHint().width()) + " px");
    }

    // The one comparison behind both widths and heights; an exact fit passes. The message gives
    // the control's full size, which shows whether the width or the height was too small.
    void Text(QWidget* control, const QString& text, int needed, int room)
    {
        if (needed > room)
            Fault("\"" + Utf8(text) + "\" needs " + std::to_string(needed) + " px of " +
                  std::to_string(room) + " (" + std::to_string(control->width()) + "x" +
                  std::to_string(control->height()) + ")");
    }

    void Button(QPushButton* button)
    {
        const QString text = Plain(button->text());
        Shown(button->text());
        const QFontMetrics metrics(button->font());
        // The toolkit's own rule for a push button's content: the text, the button margin and
        // the frame on both sides.
        const int margins = button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                            2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        // With a button margin of 6 and a frame of 2, a text of 60 pixels needs 60 + 6 + 4 = 70.
        // The line after it checks the height, with 4 pixels to spare around the text.
        Text(button, text, metrics.horizontalAdvance(text) + margins, button->width());
        Text(button, text, metrics.height() + 4, button->height());
    }

    // Serves radio buttons and check boxes. The caller passes the width of the mark plus its gap
    // to the text, taken from different style metrics for the two kinds, and the text has to fit
    // on one line in what is left.
    void Indicator(QAbstractButton* button, int indicator)
    {
        const QString text = Plain(button->text());
        Shown(button->text());
        const QFontMetrics metrics(button->font());
        Text(button, text, indicator + metrics.horizontalAdvance(text), button->width());
        Text(button, text, metrics.height(), button->height());
    }

    void Label(QLabel* label)
    {
        // A label that shows a picture or nothing has no text to measure, and an empty text must
        // not be asked for its bracket.
        if (!label->pixmap().isNull() || label->text().isEmpty())
            return;
        // An ampersand is a mark only when the label has a buddy; otherwise it is drawn and its
        // width counts.
        const QString text = label->buddy() ? Plain(label->text()) : label->text();
        Shown(label->text());
        const QFontMetrics metrics(label->font());
        // Lines break between words only: a word wider than the control is cut.
        static const QRegularExpression breaks(QStringLiteral("[ \\n\\t]+"));
        for (const QString& word : text.split(breaks, Qt::SkipEmptyParts))
            Text(label, word, metrics.horizontalAdvance(word), label->width());
        // A wrapping label is checked for height at its present width, so a translation that runs
        // to one line more than the control can hold is found even when each word fits.
        if (label->wordWrap())
            Text(label, text, label->heightForWidth(label->width()), label->height());
        else
            Text(label, text, metrics.height(), label->height());
    }

    void Group(QGroupBox* box)
    {
        if (box->title().isEmpty())
            return;
        Shown(box->title());
        const QFontMetrics metrics(box->font());
        // Two average characters are added for the space the frame's line needs beside the title.
        Text(box, box->title(),
             metrics.horizontalAdvance(box->title()) + 2 * metrics.averageCharWidth(),
             box->width());
    }

    // The colour list draws each entry's name beside its 16-pixel swatch, 20 pixels in.
    void Combo(QComboBox* combo, const std::vector<std::string>& names)
    {
        const QFontMetrics metrics(combo->font());
        // Room for an entry is the width without the drop-down arrow and the frame on both sides:
        // 120 wide with an arrow of 16 and a frame of 2 leaves 100, so a name may take 80 after
        // the 20 for the swatch.
        const int room = combo->width() - combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                         2 * combo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        // The names come from the calling test and not from the combo box, so a window inspected
        // without colour names has its combo boxes left unmeasured.
        for (const std::string& name : names)
        {
            const QString text = platform::ToQString(name);
            Shown(text);
            Text(combo, text, 20 + metrics.horizontalAdvance(text), room);
        }
    }

    std::string window_;
    Language language_;
    std::vector<std::string> faults_;
};

// The application's message boxes are captioned with its name, which its start-up sets; these
// tests do not run the start-up, so the caption is not checked.
const std::string kApplicationBox;

// Runs the tests below once per language. Misfits found inside the window handlers are gathered in
// faults_ and reported in TearDown, so one run lists them all instead of stopping at the first.
class Walk : public ::testing::TestWithParam<Language>
{
protected:
    void SetUp() override
    {
        // Comes first because Qt needs its application object before widgets or fonts are used.
        // The language is set next, ahead of any dialog, since the texts are looked up in the
        // session's language.
        kvltest::TestApplication();
        platform::SetSessionLanguage(GetParam());
    }
    void TearDown() override
    {
        // The session language outlives the test, so it is put back for whatever test runs next in
        // this process.
        platform::SetSessionLanguage(Language::English);
        for (const std::string& fault : faults_)
            ADD_FAILURE() << fault;
    }

    // Without a language argument the lookup uses the session's, so expected texts follow the
    // parameter of the running test.
    std::string Text(UINT id) const { return platform::FindString(id); }

    // Inspects the top-level window that holds hwnd, so its caption and outer buttons are covered
    // too. A handle without a widget is recorded as a fault and not dereferenced.
    void Inspect(const std::string& name, HWND hwnd, const std::vector<std::string>& colours = {})
    {
        Inspection inspection(name, GetParam());
        QWidget* frame = platform::WidgetOf(hwnd);
        if (frame == nullptr)
            inspection.Fault("no window");
        else
            inspection.Window(frame->window(), colours);
        faults_.insert(faults_.end(), inspection.Faults().begin(), inspection.Faults().end());
    }

    // A message box, inspected when it shows and answered with Enter.
    void ExpectBox(kvltest::Scenario& scenario, const std::string& name, const std::string& caption)
    {
        // The handler runs later, when the box shows, long after this function has returned. That
        // is why name is captured by value.
        scenario.Expect(kvltest::MessageBoxWindow(caption),
                        [this, name](Window& w)
                        {
                            Inspect(name, w.Handle());
                            w.Press(Key::Enter);
                        });
    }

    std::vector<std::string> faults_;
};

TEST_P(Walk, WelcomeAndReminder)
{
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_WELCOME),
                    [this](Window& w)
                    {
                        EXPECT_EQ(w.Caption(), Text(IDS_REGISTRATION_DOCUMENT));
                        Inspect("welcome", w.Handle());
                        w.Click(IDC_BRAND_LATER);
                        w.Press(Key::Escape);
                    });
    scenario.Expect(kvltest::DialogWindow(IDD_REMINDER),
                    [this](Window& w)
                    {
                        Inspect("reminder", w.Handle());
                        w.Press(Key::Escape);
                    });
    // DoModal returns only when the dialog has closed, so the expectations have to be in place
    // before it; their handlers do the clicking and typing meanwhile.
    CWelcomeDlg welcome(nullptr);
    EXPECT_EQ(welcome.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

TEST_P(Walk, Progress)
{
    // This dialog is modeless: Create returns at once, so it is inspected directly without a
    // scenario and has to be destroyed by hand at the end.
    CProgressDlg progress(nullptr);
    progress.Create();
    ASSERT_NE(progress.m_hWnd, nullptr);
    EXPECT_EQ(platform::WindowCaption(progress.m_hWnd), Text(IDS_PLEASE_WAIT));
    Inspect("progress", progress.m_hWnd);
    progress.DestroyWindow();
}

// The first OK meets two empty fields and brings the first box; the second meets "a" against "b"
// and brings the other. The dialog stays open after both, so Escape is what ends it, with
// IDCANCEL.
TEST_P(Walk, NewPasswordAndItsMessages)
{
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_NEW_PASSWORD),
                    [this](Window& w)
                    {
                        Inspect("new password", w.Handle());
                        w.Click(IDOK);
                        w.Type(IDC_NEW_PASSWORD, "a");
                        w.Type(IDC_CONFIRM_PASSWORD, "b");
                        w.Click(IDOK);
                        w.Press(Key::Escape);
                    });
    ExpectBox(scenario, "empty password", Text(IDS_PASSWORD_ERROR_CAPTION));
    ExpectBox(scenario, "passwords differ", Text(IDS_PASSWORD_ERROR));
    CNewPasswordDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

TEST_P(Walk, PasswordPromptAndItsMessage)
{
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_PASSWORD_PROMPT),
                    [this](Window& w)
                    {
                        EXPECT_EQ(w.Caption(), Text(IDS_CONFIRM_PASSWORD));
                        Inspect("password prompt", w.Handle());
                        // OK with nothing typed brings the error box and leaves the prompt open
                        // for the Escape that follows.
                        w.Click(IDOK);
                        w.Press(Key::Escape);
                    });
    ExpectBox(scenario, "password error", kApplicationBox);
    CPasswordPromptDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

TEST_P(Walk, FallbackPasswordAndItsMessage)
{
    kvltest::Scenario scenario;
    // No machine in this test: the value cannot be read.
    ExpectBox(scenario, "no fall-back password", kApplicationBox);
    // Listed second because the box appears before this dialog can be worked with; the
    // expectations in these tests follow the order in which the windows show.
    scenario.Expect(kvltest::DialogWindow(IDD_FALLBACK_PASSWORD),
                    [this](Window& w)
                    {
                        EXPECT_EQ(w.Caption(), Text(IDS_FALLBACK_PASSWORD));
                        Inspect("fall-back password", w.Handle());
                        w.Press(Key::Escape);
                    });
    CFallbackPasswordDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

TEST_P(Walk, SheetPageAndPreviewInEachState)
{
    std::vector<std::string> colours;
    // Counts through the ids, so the colours from white to grey must be numbered without a gap. A
    // missing string would build a std::string from null, which is undefined.
    for (UINT id = IDS_COLOUR_WHITE; id <= IDS_COLOUR_GREY; ++id)
        colours.push_back(Text(id));
    CMySheet sheet(Text(IDS_SHEET_TITLE).c_str());
    // Has to be set before DoModal builds the sheet. The flags drop the Apply button and add Help,
    // which decides the row of buttons that is measured.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    kvltest::Scenario scenario;
    // The preview opens modeless while the sheet's handler is still running, so it is allowed here
    // and inspected from within that handler instead of getting one of its own.
    scenario.AllowModeless(IDD_PREVIEW);
    scenario.Expect(kvltest::SheetWindow("Korvel Markwise"),
                    [&](Window& w)
                    {
                        CBranding& page = sheet.m_pageOwnerDetails;
                        // The Change Password button shows on a branded machine only; it must fit
                        // all the same.
                        page.GetDlgItem(IDC_CHANGE_PASSWORD)->ShowWindow(SW_SHOW);
                        Inspect("sheet", w.Handle(), colours);
                        // The button's label goes from its first text to the update text and, once
                        // the preview is closed, to the preview-again text. These differ in
                        // length, so the sheet is inspected anew in each state.
                        w.Click(IDC_PREVIEW);
                        EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_UPDATE_PREVIEW));
                        Inspect("sheet, preview open", w.Handle(), colours);
                        // Leaves this handler before the null pointer would be used on the next
                        // line.
                        ASSERT_NE(page.m_pPreview, nullptr);
                        EXPECT_EQ(platform::WindowCaption(page.m_pPreview->m_hWnd),
                                  Text(IDS_PREVIEW_WINDOW));
                        Inspect("preview", page.m_pPreview->m_hWnd);
                        // SendMessage returns after the page has handled the message, so the new
                        // label can be checked straight away.
                        page.SendMessage(WM_CLOSE_PREVIEW, 1, 0);
                        EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_PREVIEW_AGAIN));
                        Inspect("sheet, preview closed", w.Handle(), colours);
                        // No details have been entered yet, which brings the "no details" box; the
                        // sheet stays open for the typing that follows.
                        w.Click(IDOK);
                        // The owner's text goes to the firmware as in English: an umlaut is
                        // kept, a character the power-on screen has no form for is refused.
                        w.Type(IDC_NAME, "Müller €");
                        // The field is read back in the single-byte code page, where the umlaut is
                        // 0xFC. The euro sign is gone, but the space typed before it remains.
                        EXPECT_EQ(w.Text(IDC_NAME), "M\xFCller ");
                        w.Press(Key::Escape);
                    });
    ExpectBox(scenario, "no details", Text(IDS_SHEET_TITLE));
    ExpectBox(scenario, "character not shown", Text(IDS_APP_NAME));
    sheet.DoModal();
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

// Raises the boxes directly, without the situations that lead to them. Each call waits until its
// box is answered, so the calls have to stay in the order of the expectations.
TEST_P(Walk, TheOtherMessages)
{
    CString tooLong;
    // The limit is filled in before measuring, so the box is checked with the number in place as
    // the owner would see it.
    tooLong.Format(platform::LayerText(AFX_IDP_PARSE_STRING_SIZE), 78);
    // Only the first part is translated; the detail after the line break stays English, and the
    // whole still opens with the bracket in pseudo-language. The path has no blanks to break at,
    // so it is one long word that the box must be wide enough for.
    const std::string helpMissing = std::string(platform::LayerText(IDS_LAYER_HELP_NOT_OPENED)) +
                                    "\r\nhelp file /usr/share/markwise/help/branding.html: No "
                                    "such file or directory";
    kvltest::Scenario scenario;
    ExpectBox(scenario, "no hardware", kApplicationBox);
    ExpectBox(scenario, "password not updated", kApplicationBox);
    ExpectBox(scenario, "details not written", kApplicationBox);
    ExpectBox(scenario, "too long", kApplicationBox);
    ExpectBox(scenario, "help missing", platform::LayerText(IDS_LAYER_HELP));
    AfxMessageBox(IDS_NO_HARDWARE);
    AfxMessageBox(IDS_PASSWORD_NOT_UPDATED);
    AfxMessageBox(IDS_DETAILS_NOT_WRITTEN);
    AfxMessageBox(tooLong, MB_ICONEXCLAMATION);
    // Called directly because this box has a caption of its own, which AfxMessageBox has no
    // parameter for.
    platform::ShowMessageBox(nullptr, helpMissing.c_str(), platform::LayerText(IDS_LAYER_HELP),
                             MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

// Four languages times seven walks makes 28 tests, with names such as
// Languages/Walk.Progress/German, so a single language can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Languages, Walk, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(Name(info.param)); });
} // namespace
