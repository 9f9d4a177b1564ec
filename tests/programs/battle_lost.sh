#!/usr/bin/env bash
# A network battle lost in the real window: battle_end.sh with the host's dais taking
# the player's priest.
BATTLE_END_WAY=lost exec bash "$(dirname "$(realpath "$0")")/battle_end.sh" "$@"
