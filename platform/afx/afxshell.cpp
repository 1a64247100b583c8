/*
 * Passes an address to the desktop's browser, or to a registered hook, which takes precedence and
 * needs no Qt application; null is refused before either sees it.
 */
#include "afx/afxshell.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace {
AfxOpenUrlHook g_openUrlHook = nullptr;
} // namespace

AfxOpenUrlHook AfxSetOpenUrlHook(AfxOpenUrlHook hook) {
    AfxOpenUrlHook previous = g_openUrlHook;
    g_openUrlHook = hook;
    return previous;
}

BOOL AfxOpenUrl(LPCTSTR address) {
    if (!address)
        return FALSE;
    if (g_openUrlHook)
        return g_openUrlHook(address);
    if (!QGuiApplication::instance())
        return FALSE;
    return QDesktopServices::openUrl(QUrl(QString::fromUtf8(address))) ? TRUE : FALSE;
}
