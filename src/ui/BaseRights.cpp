/*
 * Checks the operator's rights on basic data from DM_data's flags. When the flag is false, or
 * DM_data is null, the refusal is shown and the check returns false.
 */
#include "ui/BaseRights.h"
#include "core/DataModule.h"
#include "ui/Messages.h"

namespace {
bool allowed(bool right, const QString &refusal, QWidget *parent)
{
    if (right) return true;
    ShowMessage(QStringLiteral("系统提示"), refusal, QMessageBox::Information, parent);
    return false;
}
} // namespace

bool MayEditBase(QWidget *parent) { return allowed(DM_data && DM_data->CanEditBase, QStringLiteral("没有修改基础资料权限！"), parent); }

bool MayDeleteBase(QWidget *parent)
{
    return allowed(DM_data && DM_data->CanDeleteBase, QStringLiteral("没有删除基础资料权限！"), parent);
}
