#pragma once
#include <QString>
#include <QUrl>

// The vehicle-location page: the tracking service's address kept in the
// session (GpsUrl), opened in the location window or the desktop browser.
namespace VehicleLocation {

// "本功能需要设置定位接口才能使用<需定位器硬件支持>.."
QString noAddressMessage();

// The page of an address: trimmed; an address without a scheme is taken as
// http. Only http and https pages are opened: a blank address, a malformed
// one or any other scheme (file:, a program's own scheme...) gives an
// invalid QUrl.
QUrl pageUrl(const QString &address);

// The address shown to the operator: scheme, host and port only. The query
// holds the tracking account's password and is never shown or logged.
QString displayText(const QUrl &url);

} // namespace VehicleLocation
