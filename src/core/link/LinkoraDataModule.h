#pragma once
#include "core/link/Linkora.h"

#include <QObject>

namespace cordavo {

// Holds the program's one link component; created once at start-up, lives until the end.
class TdtmLinkora : public QObject {
    Q_OBJECT
public:
    explicit TdtmLinkora(QObject* owner = nullptr);
    ~TdtmLinkora() override;

    TLinkora* lkInterface = nullptr;
};

// The one data module while it exists.
extern TdtmLinkora* dtmLinkora;

} // namespace cordavo
