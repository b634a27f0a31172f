#pragma once
#include "ui/StatScreen.h"

// "租赁分析" (TFrmZulinYingyeFx) and "租赁排行榜" (TFrmZulinPaiming).
StatScreenDesc rentalAnalysisDesc();
StatScreenDesc rentalRankingDesc();
void registerRentalAnalysisScreens();
