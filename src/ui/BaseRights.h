#pragma once

class QWidget;

// The operator's rights on basic data (regions, departments, terminals,
// accounts, ...). Each returns false after telling the operator why.
bool MayEditBase(QWidget *parent = nullptr);     // "没有修改基础资料权限！"
bool MayDeleteBase(QWidget *parent = nullptr);   // "没有删除基础资料权限！"
