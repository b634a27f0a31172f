#include "vehicles/VehicleLocation.h"

namespace VehicleLocation {

QString noAddressMessage() { return QStringLiteral("本功能需要设置定位接口才能使用<需定位器硬件支持>.."); }

QUrl pageUrl(const QString &address)
{
    QString text = address.trimmed();
    if (text.isEmpty()) return {};
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

QString displayText(const QUrl &url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::RemoveUserInfo);
}

} // namespace VehicleLocation
