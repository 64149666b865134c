/*
 * Creates the link component with the module as owner and names it.
 */
#include "core/link/LinkoraDataModule.h"

namespace cordavo {

TdtmLinkora::TdtmLinkora(QObject* owner) : QObject(owner), lkInterface(new TLinkora(this)) {
    lkInterface->setObjectName("lkInterface");
}

TdtmLinkora::~TdtmLinkora() = default;

} // namespace cordavo
