/// @file The command table: every named command with its fixed id, the lookup of ids
/// by name, and the three console commands registered with the chat.
#pragma once

/// Bit of every command event, and the bit of a command aimed at a squid (whose sid
/// travels in the low 16 bits of the second parameter).
inline constexpr int COMMAND_BIT = 0x02000000;
inline constexpr int SQUID_COMMAND_BIT = 0x01000000;

/// The rows of the table in order: C(name, n) a general command (id 0x02000000 + n),
/// S(name, n) one aimed at a squid (0x03000000 + n), I() a row named "inactive" that
/// has no id.
#define CIRROVEX_COMMANDS(C, S, I) \
    I() C(QuitApp, 1) C(ScreenModeChange, 2) C(FortChanged, 3) C(ImageSlotClicked, 4) \
    C(RequestGumpHeight, 5) C(MoveIsland, 6) C(DisableSound, 7) C(CanonGumpSelected, 8) \
    C(InputLineEntered, 9) C(FlushStuffGump, 10) C(ViewFort, 11) C(CreateDynamicChildMenu, 13) \
    C(Challenge, 14) C(SetArtSizeAt8x8, 15) C(SetArtSizeAt4x4, 16) C(ContactMenuSelection, 17) \
    C(ButtonRightPress, 18) C(ViewMeta, 19) C(OpenCombatGump, 20) S(DestroyPiece, 21) \
    C(OpenAccountingGump, 22) C(ForceHelp, 23) C(CanonGumpRightSelected, 24) C(ViewSpy, 25) \
    C(DrawWater, 26) C(ChangeFontFace, 27) C(TakeScreenShot, 28) C(CarrierCursorClick, 29) \
    C(CarrierCanonGumpSelected, 30) C(NotImplemented, 31) C(AllyMenuSelection, 32) \
    C(MovePuzzle, 33) C(BadgeSelect, 34) C(AllyWith, 35) C(SetMoveableHack, 36) \
    C(STGTextLeftClicked, 37) C(STGTextRightClicked, 38) C(ChatTo, 39) \
    C(CheatAllTechnology, 40) C(ChangePal, 41) C(StartTestBattleServer, 42) \
    C(JoinTestBattle, 43) C(ButtonPress, 44) C(DigUp, 45) C(SGChangeRequest, 46) \
    C(ButtonRepeat, 47) C(ScreenModeAbsChange, 48) C(ContentsChanged, 49) S(Upgrade, 50) \
    S(UnusedForgeBuild, 51) C(OpenGate, 52) C(StartSmoke, 53) C(SGValChanged, 54) \
    C(ToggleMinimap, 55) C(EGReturn, 56) C(UpdateContents, 57) C(WhammyBarMove, 58) \
    C(CursorOver, 59) C(BuyEspionage, 60) C(ModeChange, 61) C(ShipSailing, 62) \
    C(CareAboutCursor, 63) C(UpdateTemplate, 64) C(KillFortDat, 65) C(MetaChallenge, 66) \
    C(CheatAddIsland, 67) C(WorldDestSelected, 68) C(BuyAgent, 69) C(ToggleTradeGump, 70) \
    C(AddSpy, 71) C(TestSpy, 72) C(TechHelp, 73) C(BuyWhoBought, 74) C(SpyMaster, 75) \
    C(ChangeSpyCredits, 76) S(SpyPopUp, 77) S(SpyKill, 78) S(EmergeAndSpy, 79) S(OwnSpy, 80) \
    S(HuntSpies, 81) C(TakeMission, 82) C(TradeCompleted, 83) C(Trade, 84) C(BuySpoof, 85) \
    C(CargoTab, 86) C(Help, 87) C(MarkFriend, 88) C(UnmarkFriend, 89) C(URLAlias, 90) \
    C(URL, 91) S(Build, 92) C(Salvage, 93) C(NotifyPostDrop, 94) C(QueryViewMask, 95) \
    C(BuildFortPiece, 96) C(ChangeMoney, 97) S(Deploy, 98) S(FactoryLevel, 99) \
    S(FactoryTheme, 100) C(ChangeCR, 101) S(ExtractFromContainer0, 102) \
    S(ExtractFromContainer1, 103) S(ExtractFromContainer2, 104) S(ExtractFromContainer3, 105) \
    C(SelectMyTab, 106) C(ChalSailJoinBattle, 107) C(ChalSailPos, 108) C(Config, 109) \
    S(DumpSquid, 110) S(WipeOut, 111) C(SetButtonState, 112) S(CreateFromGem, 113) \
    S(UseMog, 114) S(MoveCarrier, 115) S(DetonateBomb, 116) S(CarrierPickUp, 117) \
    S(CarrierDrop, 118) C(VerifyDeck, 119) C(AiParamSet, 120) C(NewFort, 121) \
    C(AccountSetup, 122) S(ClearTree, 123) S(Ascend, 124) C(Message, 125) \
    C(ConfirmAlliance, 126) S(ForgeExtract, 127) S(Research, 128) C(AdjustSlider, 129) \
    C(ElementClicked, 130) I() C(ForceFriendPing, 132) C(Reject, 133) C(SpecialRequest, 134) \
    C(BottomTabAvail, 135) C(ToggleBottomGump, 136) C(DoNothing, 137) C(ChangePriority, 138) \
    C(MissionBegin, 139) C(MissionAbort, 140) C(MissionRestart, 141) C(MissionFork, 142) \
    C(MissionEnd, 143) C(MissionAdvance, 144) C(MissionReview, 145) C(ShowSection, 146) \
    C(Abandon, 147) C(RequestQuitApp, 148) C(Tell, 149) C(TestWildcard, 150) C(Press, 151) \
    C(AddRandom, 152) C(CreateNugIsle, 153) C(PlaySound, 154) C(ViewPlayer, 155) \
    C(CreateHelpList, 156) C(Capture, 157) C(Sacrifice, 158) C(GetTechnology, 159) \
    C(ShowTechnology, 160) C(CheatCapturePriest, 161) C(CheatGetCoolFort, 162) \
    C(SetServer, 163) C(DecendToChalLevel, 164) C(SetLanguage, 165) C(LanguageChanged, 166) \
    S(Descend, 167) C(ViewFriends, 168) C(ForceServerDeath, 169) C(LookAtSid, 170) \
    C(StateReconnect, 171) C(DelStateFile, 172) C(CreateInitialGeysers, 173) C(ViewHome, 174) \
    S(MakeMine, 175) S(PieceDropped, 176) S(CarrierAboutToPickup, 177) \
    S(CarrierAboutToDrop, 178) C(SpecialTutorialCommand, 179) C(StormCrystalEaten, 180) \
    C(MissileHitTarget, 181) C(Lightning, 182) C(MakeAi, 183) C(ViewPriest, 184) \
    C(ChangeHandle, 185) C(KickoffPlayer, 186) C(ExcludeTypeFromBattle, 187) \
    C(UnExcludeTypeFromBattle, 188) C(MissionMessage, 189) C(MenuJustClosed, 190) \
    C(EGModify, 191) C(StartDemo, 192) C(BrainCrankMoney, 193) C(TestBattle, 194) \
    C(EditScript, 195) C(GoMultiplayer, 196) C(LeaveBattle, 197) C(MetaRefresh, 198) \
    C(SetFortType, 199) C(UpdateMultiplayerOptions, 200) C(AskEditFort, 201) C(ReadFort, 202) \
    C(SaveGoMain, 203) C(SetOwner, 204) C(GetFullDeck, 205) S(TurnToObelisk, 206) C(Pause, 207) \
    C(ToggleReporting, 208) C(ToggleDebug, 209) C(MissionNextTellAt, 210) \
    C(MissionNextStage, 211) C(UpgradeAltar, 212) C(RequestTechnology, 213) \
    C(SetAllBridge, 214) C(PriestDropOnAltar, 215) C(PlayIntro, 216) C(ViewSpot, 217) \
    C(Run, 218) C(DeclareDraw, 219) C(AddServer, 220) C(ChangeSoundQuality, 221) S(Pray, 222) \
    C(SacrificeDone, 223) C(CreateAt, 224) C(DestroyAt, 225) S(InflictDamage, 226) \
    C(ChalForceJoinBattle, 227) C(AcceptScreenModeChange, 228) C(Stall, 229) \
    C(ChangeSoundVolume, 230) C(ChangeMusicVolume, 231) C(QueryDecendToChalLevel, 232) \
    C(QueryLeaveChalBattle, 233) C(SwitchToSacrificeTheme, 234) C(TellTip, 235) \
    C(SendBucks, 236) C(MoveDialog, 237) C(BlockChatFrom, 238) C(AllowChatFrom, 239) \
    C(ShowPlayerList, 240) C(ToggleHideBuildings, 241) C(AdvanceRank, 242) C(BattleDesc, 243) \
    C(SelectBridge, 244) C(ServerForceBattleStart, 245) C(CreateRandomGuns, 246) \
    C(DumpProcessList, 247) S(Meltdown, 248) C(RequestStormpower, 249) C(BreakAlliance, 250) \
    C(RequestAlliance, 251) C(LaunchRootServer, 252) C(ChalJoinBattleNoWarning, 254)

/// The id of every command: cmdQuitApp, cmdDestroyPiece, ...
enum CommandId : int
{
#define CIRROVEX_GENERAL_COMMAND(name, n) cmd##name = COMMAND_BIT + (n),
#define CIRROVEX_SQUID_COMMAND(name, n) cmd##name = COMMAND_BIT + SQUID_COMMAND_BIT + (n),
#define CIRROVEX_NO_COMMAND()
    CIRROVEX_COMMANDS(CIRROVEX_GENERAL_COMMAND, CIRROVEX_SQUID_COMMAND, CIRROVEX_NO_COMMAND)
#undef CIRROVEX_GENERAL_COMMAND
#undef CIRROVEX_SQUID_COMMAND
#undef CIRROVEX_NO_COMMAND
};

/// One row of the table; an "inactive" row has the id -1.
struct CommandRow
{
    const char* name;
    int id;
};

/// The 253 rows in table order.
const CommandRow* commandTable();
int commandTableSize();

/// The id of a command name compared without case; -1 for "inactive", an unknown
/// name or null.
int lookupCommand(const char* name);
/// The name of a command id or of the code of a command event (its low 16 bits and
/// the squid bit); null when no row has it.
const char* commandName(int idOrCode);

/// The code that "cheatorama" must be given: the option "userCheatCode" (default
/// 3141597).
int userCheatCode();
/// Registers "flash", "desc" and "cheatorama" with the chat's dot commands, and the
/// handler of the money packet.
void registerConsoleCommands();
