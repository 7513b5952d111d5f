// Inside the layer: the Qt widgets that stand for the windows of a dialog. Each turns the Qt
// events of its kind into the messages of the window it stands for (keys, focus, paint, close).
#pragma once

#include "platform/user/base/UserTypes.h"
#include "platform/user/windows/OwnerDrawnEntries.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QWidget>

#include <initializer_list>

namespace platform
{
// A widget that stands for a window knows its handle.
class WindowWidget
{
public:
    HWND hwnd = nullptr;
};

// The frame a top-level window's styles ask for, for whatever draws it (the window manager, the
// compositor, the toolkit's own title bar): a title bar with WS_CAPTION, the system menu and close
// box with WS_SYSMENU, and minimise and maximise boxes only with WS_MINIMIZEBOX and
// WS_MAXIMIZEBOX on a window that has a system menu. Nothing else is offered.
Qt::WindowFlags FrameFlags(DWORD style);

// A dialog, a property sheet, a message box: top-level, keys of the dialog manager.
class DialogWidget : public QDialog, public WindowWidget
{
public:
    explicit DialogWidget(QWidget* parent, Qt::WindowFlags flags);
    // Set while the layer itself closes the widget, so closeEvent does not become WM_CLOSE.
    bool closingByLayer = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void KeepFixedFrame();
};

// A property page inside its sheet.
class PageWidget : public QWidget, public WindowWidget
{
public:
    explicit PageWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The text limit of a single-line edit control until the program sets one, as on the original.
inline constexpr int kDefaultEditLimit = 30000;

class EditWidget : public QLineEdit, public WindowWidget
{
public:
    explicit EditWidget(QWidget* parent);
    // The text limit (EM_LIMITTEXT). It holds typing and pasting only: a text the program sets
    // may be longer, as on the original system. Qt's own maximum stays out of the way.
    int limit = kDefaultEditLimit;
    // The text as last accepted, against which the next change is checked.
    QString accepted;
    // Set while the program itself sets or inserts text (SetWindowText, EM_REPLACESEL): that text
    // is taken whole. What the owner inserts (typed, pasted, dropped, committed by an input
    // method) ends at its first line break, as in the original single-line edit.
    bool settingByProgram = false;
    void SetTextAsProgram(const QString& text);
    void InsertAsProgram(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class StaticWidget : public QLabel, public WindowWidget
{
public:
    explicit StaticWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An automatic radio button of a group: the arrow keys move focus and check together.
class RadioWidget : public QRadioButton, public WindowWidget
{
public:
    RadioWidget(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Makes the checked button of `group` its tab stop (`tabStop`, the template's, while none is).
void RadioGroupTabStop(QButtonGroup* group, QAbstractButton* tabStop);

// The height of an entry of a list of entries of variable height, as its object measured it.
inline constexpr int kItemHeightRole = Qt::UserRole + 1;

class ComboWidget : public QComboBox, public WindowWidget
{
public:
    explicit ComboWidget(QWidget* parent, bool ownerDrawn);
    bool ownerDrawn;
    int itemHeight = -1;      // entries, -1: the style's own
    int selectionHeight = -1; // the selection field, -1: the style's own
    int droppedHeight = -1;   // the template's height: selection field and dropped list
    // Draws one entry (or the selection field, index -1) through the object's DrawItem, one call
    // per action, all into one device context.
    void DrawOwnerItem(QPainter& painter, const QRect& rect, int index,
                       std::initializer_list<UINT> actions, UINT state);
    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class OwnerDrawDelegate : public QStyledItemDelegate
{
public:
    explicit OwnerDrawDelegate(ComboWidget* combo);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ComboWidget* combo_;
};

// Paints a window's device-context surface over what Qt drew, then tells the window WM_PAINT.
void PaintWindow(QWidget* widget, HWND hwnd);
// Whether the top-level `window` is `ancestor` or a window it owns, directly or through other
// owned windows (a top-level widget's parent widget is its owner).
bool OwnedBy(const QWidget* window, const QWidget* ancestor);
// The property that ties every widget of the layer to its window handle.
inline constexpr const char* kHandleProperty = "kvlWindowHandle";
// The handle a widget of the layer stands for; nullptr for other widgets.
HWND HandleOfWidget(const QWidget* widget);
// The control with the keyboard focus as the program sees it (GetFocus): in the modal window on
// top once it shows, also before the window system has activated it.
QWidget* FocusWidget();
} // namespace platform
