#pragma once
#include <QPointer>
#include <QWidget>

class QAction;
class QString;

namespace cordavo {

class TLinkora;

// What a secondary window uses of the main window it belongs to, without knowing the main window: its
// commands by object name, the output switch, whether the user holds a PBX session, bringing it to front, and
// that the terminal is shown (which turns some of its commands off).
class MainWindowItems {
public:
    virtual QAction* Action(const QString& name) const = 0;
    virtual bool PbxSessionOpen() const = 0;
    virtual void SetOutputMode(bool toFile) = 0;
    virtual void BringToFront() = 0;
    virtual void SetTerminalShown(bool shown) = 0;

protected:
    ~MainWindowItems() = default;
};

// The main window a window belongs to (the main window's owner makes its windows as the main window's
// children), guarded: it reads as null for a window made on its own and once the main window is gone.
class MainWindowRef {
public:
    explicit MainWindowRef(const QWidget* window);
    MainWindowItems* get() const { return window_ ? items_ : nullptr; }
    MainWindowItems* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QWidget> window_;
    MainWindowItems* items_ = nullptr;
};

// A window that kept the link active gives it up when it closes, unless the user holds the PBX session from
// the main window it belongs to (or, without one, the link holds it).
void ReleaseLinkUnlessHeld(const QWidget* window, TLinkora& link);

} // namespace cordavo
