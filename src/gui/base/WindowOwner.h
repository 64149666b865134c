#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <typeindex>

namespace cordavo {

// Holds the program's secondary windows, one of each kind, as guarded pointers: a window deleted elsewhere
// reads as absent and is made anew when next asked for. What the owner made or was given to keep it
// deletes when it goes; windows it was only shown (start-up forms a caller keeps) it leaves alone.
class WindowOwner {
public:
    explicit WindowOwner(QWidget* parentWindow = nullptr) : parent_(parentWindow) {}
    ~WindowOwner() { ReleaseAll(); }
    WindowOwner(const WindowOwner&) = delete;
    WindowOwner& operator=(const WindowOwner&) = delete;

    // The window of kind T, null when there is none.
    template <class T> T* Find() const {
        return qobject_cast<T*>(windows_.value(std::type_index(typeid(T))).window.data());
    }
    // The window of kind T, made (a child of the parent window) on the first call.
    template <class T> T* Get() {
        if (T* w = Find<T>()) return w;
        return Keep(new T(parent_));
    }
    // Takes window to keep and to delete as the one of kind T; the one it held before is deleted.
    template <class T> T* Keep(T* window) {
        Replace(std::type_index(typeid(T)), window, true);
        return window;
    }
    // Uses window as the one of kind T without owning it.
    template <class T> void Use(T* window) { Replace(std::type_index(typeid(T)), window, false); }
    // Deletes the window of kind T if the owner holds it.
    template <class T> void Release() { Replace(std::type_index(typeid(T)), nullptr, false); }
    void ReleaseAll() {
        for (auto it = windows_.begin(); it != windows_.end(); ++it)
            if (it->owned) delete it->window.data();
        windows_.clear();
    }

private:
    struct Held {
        QPointer<QWidget> window;
        bool owned = false;
    };
    void Replace(std::type_index kind, QWidget* window, bool owned) {
        const Held old = windows_.take(kind);
        if (window) windows_.insert(kind, Held{window, owned});
        if (old.owned && old.window && old.window != window) delete old.window.data();
    }

    QWidget* parent_;
    QHash<std::type_index, Held> windows_;
};

} // namespace cordavo
