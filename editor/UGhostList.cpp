/*
 * Keeps the one installed gesture list; GhostList() returns nullptr until InstallGhostList runs.
 */
#include "editor/UGhostList.h"

namespace {
IGhostList* gGhostList = nullptr;
}

IGhostList* GhostList()
{
    return gGhostList;
}

void InstallGhostList(IGhostList* list)
{
    gGhostList = list;
}
