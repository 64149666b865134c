/*
 * Computes a window position from its size including the frame and from its screen or owner, then
 * corrects each axis and moves the window.
 */
#include "gui/db/CenterForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace cordavo {

void CenterForm(QWidget* form) {
    if (!form) return;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QSize size = form->frameGeometry().size();
    int left = area.left() + (area.width() - size.width()) / 2;
    int top = area.top() + (area.height() - size.height()) / 2;
    if (const QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : nullptr) {
        left = owner->frameGeometry().left() + 40;
        top = owner->frameGeometry().top() + 40;
    }
    // On a screen 1920 wide right() is 1919: a form 800 wide at 1140 would end at 1940, so left
    // becomes 1.
    if (left < 0 || left + size.width() > area.right()) left = 1;
    if (top < 0 || top + size.height() > area.bottom()) top = 1;
    form->move(left, top);
}

} // namespace cordavo
