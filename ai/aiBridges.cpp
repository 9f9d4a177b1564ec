/// @file The hand of bridge pieces and the bridges a brain builds by its goal.
#include "ai/Ai.h"

void Ai::fillHand() // STAND-IN: the hand only takes its size; no piece is drawn
{
    handSize = settings.maxInHand;
}

void Ai::setHandState(int graph, float drawRate, int maxInHand) // STAND-IN: the values are kept, nothing is drawn
{
    handGraph = graph;
    handDrawRate = drawRate;
    handSize = maxInHand;
}

void Ai::resetBridgePlanner() {} // STAND-IN

void Ai::buildBridges() {} // STAND-IN: no bridge is laid
