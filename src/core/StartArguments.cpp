#include "core/StartArguments.h"

namespace telvaran {

TelvaranRole StartArguments::role() const {
    if (fArguments.isEmpty())
        return TelvaranRole::Resident;
    const QString& first = fArguments.first();
    if (first == QLatin1String("-X") || first == QLatin1String("-B"))
        return TelvaranRole::Runner;
    if (first == QLatin1String("-KillAll"))
        return TelvaranRole::KillAll;
    return TelvaranRole::Other;
}

} // namespace telvaran
