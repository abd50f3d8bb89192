/*
 * Holds plain statics through which one part of the game leaves a choice for another. A rewarded
 * video's payout, for example, follows the _rewardedAdType set before it is shown.
 */
#pragma once
// Values that live only while the application runs.

class Variables {
  public:
    enum class RewardedType : int {
        COINS = 0,
        REVIVE = 1,
        PLAYERUNLOCK = 2,
        LEVELUNLOCK = 3,
        DoubleReward = 4
    };
    enum class CoinsType : int { LEVEL_UNLOCK = 0, REWARD_WHEEL = 1 };

    static inline RewardedType _rewardedAdType = RewardedType::COINS;
    static inline CoinsType _coinsType = CoinsType::LEVEL_UNLOCK;
    static inline int currentRequiredCoins = 0;
    static inline int selectedLevel = 0;

    // Repeats the initialisers above; change a default in both places.
    static void resetStatics() {
        _rewardedAdType = RewardedType::COINS;
        _coinsType = CoinsType::LEVEL_UNLOCK;
        currentRequiredCoins = 0;
        selectedLevel = 0;
    }
};
