#include "product/app/PDAppControl.h"

// Until the commands are built they do nothing.
void TPDAppControl::ImagesExecute() {}
void TPDAppControl::GPSExecute() {}
void TPDAppControl::SaveUserData() {}
void TPDAppControl::AddLine() {}
void TPDAppControl::ExtendLine() {}
void TPDAppControl::AddShape() {}
void TPDAppControl::AddText() {}
void TPDAppControl::AddIcon() {}
void TPDAppControl::AddRouteLeg() {}
void TPDAppControl::ToggleSplitMap() {}
void TPDAppControl::AlignSplitMap() {}
void TPDAppControl::CopyMapExecute() {}
void TPDAppControl::CompositeExecute() {}
void TPDAppControl::EditComments(TKMO*) {}
