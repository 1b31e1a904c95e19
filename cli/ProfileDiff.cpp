// The fields in which two profiles differ, one line each, as `diff` lists them.

#include "cli/ProfileDiff.h"

#include "cli/ProfileWords.h"
#include "profile/ProfileFields.h"

using namespace Qt::StringLiterals;

namespace cli {

QStringList differences(const veltrix::PlayerProfile &a, const veltrix::PlayerProfile &b)
{
    QStringList out;
    if (pilotName(a) != pilotName(b))
        out << u"name: \"%1\" -> \"%2\""_s.arg(printableName(a), printableName(b));
    for (const veltrix::Field field : veltrix::changedFields(a, b))
        out << text(veltrix::changeText(field, a, b));
    return out;
}

} // namespace cli
