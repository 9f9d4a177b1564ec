/// @file The debug dump of a world squid.
#include "world/MainSquid.h"

#include "core/trace.h"

// Writes the debug text of a world squid in two parts: the base squid's own line first, then one
// line with position, hash level, frame, owner and genus. State words are gathered beforehand into
// one string, and hit points, graph number and island id appear only for squids whose type or
// genus has them.
void MainSquid::dump()
{
    dumpBaseLine();
    std::string words;
    if (isAstral())
        words += "~rAstral~n ";
    if (isAbstract())
        words += "~rAbstract~n ";
    if (stateFlags & sfOVDRAW)
        words += "OvDraw ";
    if (isSelected())
        words += "Selected ";
    if (stateFlags & sfINVISIBLE)
        words += "Invisible";
    if (stateFlags & sfPARALYZED)
        words += "Paralyzed";
    words += isInWorld() ? "InWorld " : "~r!InWorld~n";
    if (isContained())
        words += formatString("(parent=~y%04d~n prev=~y%04d~n) ", parentSid, prevSid);
    if (getGenus() & gISLAND)
        words += formatString("islandId=%d ", getIslandId());
    squidDumpLine("~1     (%.5f,%.5f) hash=%d q=%d r=%d depth=%d fram=%d owner=%d %s%s%sgenus=%x\n", x, y, hashLevel, q, r,
          depth, frame, owner, hasHitPoints() ? formatString("HP=%d ", hitPoints) : std::string(),
          isSurface() ? formatString("GrNum=%d ", graphNum) : std::string(), words, getGenus());
}
