#pragma once
#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

// "车辆定位" / "行驶轨迹": the tracking service's page. With the embedded web
// view (built with Qt WebEngine) the page fills the window; without it the
// window offers to open the page in the desktop browser.
class TFrmGps : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGps(QWidget *parent = nullptr);

    // True when this build shows pages inside the window.
    static bool hasWebView();
    // The page; loaded when the window shows.
    void setAddress(const QUrl &url) { m_url = url; }
    QUrl address() const { return m_url; }

    // Opens a page in the desktop browser (QDesktopServices); tests replace it.
    static std::function<bool(const QUrl &)> &desktopOpener();

    QLabel *lblInfo = nullptr;            // without the web view
    QPushButton *btnBrowser = nullptr;    // "在浏览器中打开"
    QPushButton *btnClose = nullptr;
    // Opens the page in the desktop browser; false (the operator is told) when it could not.
    bool btnBrowserClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QUrl m_url;
    QWidget *m_view = nullptr;
    bool m_loaded = false;
};

// Shows the page of an address in the location window, modally: a blank
// address (no tracking account set) gives "本功能需要设置定位接口才能使用
// <需定位器硬件支持>.." instead; an address that is not an http(s) page is
// refused.
void OpenMapWindow(QWidget *parent, const QString &title, const QString &address);

// Before the application object exists: what the embedded web view needs
// (shared GL contexts; the sandbox switch when running as root). Does
// nothing in a build without it.
void PrepareWebEngine();
