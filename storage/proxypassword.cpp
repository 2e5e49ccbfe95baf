/*
 * One mutex guards one in-memory string, so a reader gets either the old password or the new.
 */
#include "proxypassword.h"

#include <QMutex>

namespace
{
QMutex s_lock;
QString s_password;
} // namespace

namespace ProxyPassword
{
QString get()
{
    QMutexLocker locker(&s_lock);
    return s_password;
}

void set(const QString& password)
{
    QMutexLocker locker(&s_lock);
    s_password = password;
}
} // namespace ProxyPassword
