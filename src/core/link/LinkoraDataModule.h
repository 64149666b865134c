#pragma once
#include "core/link/Linkora.h"

#include <QObject>

namespace cordavo {

// Holds the program's one link component. It lives with the application, like every data module: made at
// start-up (or by the first ProgramLink()) as a child of the application object, which finds it there.
class TdtmLinkora : public QObject {
    Q_OBJECT
public:
    explicit TdtmLinkora(QObject* owner = nullptr);
    ~TdtmLinkora() override;

    TLinkora* lkInterface = nullptr;
};

} // namespace cordavo
