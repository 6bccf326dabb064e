#include "moxprint/JobDelivery.h"

#include "moxprint/JobConfirmation.h"
#include "moxprint/TroubleWait.h"

namespace mox::print {

void DeliverJob(PrinterPort& port, const BuiltJob& job, const Delivery& delivery,
                const std::function<void()>& sent) {
    TroubleWait waiting(port, delivery.wait);
    const bool waits = delivery.wait.count() > 0 && port.ReadsBack();
    if (waits) port.WatchStalls(waiting);
    job.SendTo(port);
    if (sent) sent();
    if (delivery.confirm) ConfirmJob(port, delivery.confirmTimeout, waits ? &waiting : nullptr);
}

}  // namespace mox::print
