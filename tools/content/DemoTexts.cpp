/*
 * Writes the game's text files, one XML document per language and category, and adds each both as
 * an asset and as a bundle file. addTo drives the work: fileXml gathers the matching rows from the
 * fixed tables, addGeneratedTexts adds the texts derived from the demo quests, buildings, stories,
 * missions and scenes, and a TextFileWriter turns them into XML. The category runs through all of
 * it: it selects the rows, picks the generator and forms the file name. Texts are filed by group
 * and key, so the names in the demo data are part of their address.
 */
#include "DemoTexts.h"

#include "ContentLayout.h"
#include "DemoBuildings.h"
#include "DemoDailyBonus.h"
#include "DemoNewsPaper.h"
#include "DemoOffers.h"
#include "DemoPromotions.h"
#include "DemoQuestHudPictures.h"
#include "DemoQuestPopups.h"
#include "DemoQuests.h"
#include "DemoSceneSelectPictures.h"
#include "DemoStore.h"
#include "DemoStories.h"
#include "DemoTutorial.h"
#include "DemoTutorialPopups.h"
#include "TextFileWriter.h"

#include <string>

namespace tessaly::content {

namespace {

// The fifteen categories addTo writes, one file for each in a language. A table row whose category
// is missing here is left out silently, because addTo asks fileXml for these names alone. The
// strings are matched letter by letter against the tables and against the branches of
// addGeneratedTexts, and they also go into the file names. Renaming one therefore means changing
// all of these together, along with whatever reads the files.
constexpr std::string_view kCategories[] = {
    "ui",
    "scenes",
    "hog",
    "iso",
    "misc",
    "decorations",
    "missions",
    "stories",
    "quests",
    "collections",
    "tutorial",
    "interactive_tutorial",
    "newspaper",
    "panel",
    "cross_promotions",
};

// clang-format off
constexpr DemoText kTexts[] = {
    // Panel texts: numbered keys "a<n>" of a panel's table.
    { "panel", "DataManager", "a1", { "提示", "提示" } },
    { "panel", "DataManager", "a2", { "确定", "確定" } },
    { "panel", "DataManager", "a3", { "服务器出了点问题，请稍后再试。", "伺服器出了點問題，請稍後再試。" } },
    { "panel", "DataManager", "a4", { "游戏已在别处登录", "遊戲已在別處登入" } },
    // The question to a player who has used the game for a while.
    { "panel", "AppRatingPrompt", "a1", { "给花园评分", "給花園評分" } },
    { "panel", "AppRatingPrompt", "a2", { "喜欢你的花园吗？请花一点时间给我们评分，谢谢你的支持！", "喜歡你的花園嗎？請花一點時間給我們評分，謝謝你的支持！" } },
    { "panel", "AppRatingPrompt", "a3", { "不了，谢谢", "不了，謝謝" } },
    { "panel", "AppRatingPrompt", "a4", { "去评分", "去評分" } },
    { "panel", "AppRatingPrompt", "a5", { "稍后提醒我", "稍後提醒我" } },
    // Dates and durations in the edition's form ("%count%", "%year%", "%month%", "%day%" filled in).
    // The gifts' titles by gift key (the gift list's "gift_key", the inbox gifts' "name"), in
    // place of the titles the server sends.
    { "ui", "GiftTitles", "g3", { "灯笼", "燈籠" } },
    { "ui", "GiftTitles", "g4", { "盆景", "盆景" } },
    { "ui", "GiftTitles", "g5", { "石狮", "石獅" } },
    { "ui", "GiftTitles", "g6", { "凉亭", "涼亭" } },
    { "ui", "GiftTitles", "goggles", { "放大镜", "放大鏡" } },
    { "ui", "TimeTexts", "date", { "%year%年%month%月%day%日", "%year%年%month%月%day%日" } },
    { "ui", "TimeTexts", "days", { "%count%天", "%count%天" } },
    { "ui", "TimeTexts", "seconds", { "%count%秒", "%count%秒" } },
    { "ui", "TimeTexts", "day_unit", { "天", "天" } },
    { "ui", "TimeTexts", "hour_unit", { "小时", "小時" } },
    { "ui", "TimeTexts", "minute_unit", { "分", "分" } },
    { "ui", "TimeTexts", "second_unit", { "秒", "秒" } },
    { "ui", "FeaturedAdChapter", "offer_expired", { "优惠已结束", "優惠已結束" } },
    { "ui", "QuestReminderPopUp", "offer_expired", { "优惠已结束", "優惠已結束" } },
    { "ui", "QuestReminderPopUp", "expires", { "%time%后结束", "%time%後結束" } },
    { "ui", "MoreGameTile", "reward", { "奖励%count%", "獎勵%count%" } },
    { "ui", "MoreGameTile", "cannot_open", { "试玩页面暂时打不开，请稍后再试。", "試玩頁面暫時打不開，請稍後再試。" } },
    { "ui", "TiledSceneSelectPanel", "offer_expired", { "优惠已结束", "優惠已結束" } },
    // What the player reads for each error code of the game server, in place of its own words.
    { "panel", "ServerErrors", "a400", { "请求无效，请稍后再试。", "請求無效，請稍後再試。" } },
    { "panel", "ServerErrors", "a401", { "验证失败，请重新启动游戏。", "驗證失敗，請重新啟動遊戲。" } },
    { "panel", "ServerErrors", "a402", { "金币或银币不足。", "金幣或銀幣不足。" } },
    { "panel", "ServerErrors", "a403", { "尚未解锁。", "尚未解鎖。" } },
    { "panel", "ServerErrors", "a404", { "服务器暂时无法完成这个操作。", "伺服器暫時無法完成這個操作。" } },
    { "panel", "ServerErrors", "a409", { "这个操作已经完成了。", "這個操作已經完成了。" } },
    { "panel", "ServerErrors", "a410", { "找不到这件物品。", "找不到這件物品。" } },
    { "panel", "ServerErrors", "a412", { "体力不足。", "體力不足。" } },
    { "panel", "ServerErrors", "a420", { "找不到这个游戏编号的玩家。", "找不到這個遊戲編號的玩家。" } },
    { "panel", "ServerErrors", "a421", { "这是你自己的游戏编号。", "這是你自己的遊戲編號。" } },
    { "panel", "ServerErrors", "a422", { "你们已经是邻居了。", "你們已經是鄰居了。" } },
    { "panel", "ServerErrors", "a423", { "今天的免费邀请已经用完了。", "今天的免費邀請已經用完了。" } },
    { "panel", "ServerErrors", "a500", { "服务器出了点问题，请稍后再试。", "伺服器出了點問題，請稍後再試。" } },
    { "panel", "ServerErrors", "a507", { "服务器暂时无法保存，这次没有做任何改动，请稍后再试。", "伺服器暫時無法儲存，這次沒有做任何改動，請稍後再試。" } },
    { "panel", "ServerErrors", "a906", { "你的游戏已在另一台设备上登录，请重新启动游戏。", "你的遊戲已在另一台裝置上登入，請重新啟動遊戲。" } },
    { "panel", "Constants", "a1", { "加载失败", "載入失敗" } },
    { "panel", "Constants", "a2", { "无法连接到服务器，请检查网络后重试。", "無法連線到伺服器，請檢查網路後重試。" } },
    { "panel", "GenericPopUp", "a4", { "确定", "確定" } },
    // The construction popover's finish button, and the finished building's status popover: its
    // level caption, the invitation to upgrade and the line of a building at its last stage.
    { "panel", "BuildingUnderConstruction", "a1", { "立即完成", "立即完成" } },
    { "panel", "BuildingStatus", "a1", { "等级", "等級" } },
    { "panel", "BuildingStatus", "a2", { "点击升级", "點擊升級" } },
    { "panel", "BuildingStatus", "a3", { "已是最高等级", "已是最高等級" } },
    // The wonder's status popover and its completion popup ("%@" takes the counts).
    { "panel", "BuildingStatus", "a4", { "可以建造了", "可以建造了" } },
    { "panel", "BuildingStatus", "a5", { "还需要更多邻居", "還需要更多鄰居" } },
    { "panel", "BuildingStatus", "a6", { "邻居", "鄰居" } },
    // The social popup: its tab titles, the messages screen, the rows and the neighbours search.
    { "panel", "SocialPopUp", "a1", { "礼物", "禮物" } },
    { "panel", "SocialPopUp", "a2", { "消息", "訊息" } },
    { "panel", "SocialPopUp", "a3", { "邻居", "鄰居" } },
    { "panel", "SocialPopUp", "a4", { "邀请", "邀請" } },
    { "panel", "SocialPopUp", "a5", { "排行榜", "排行榜" } },
    { "panel", "SocialPopUp", "a6", { "完成", "完成" } },
    { "panel", "MessageView", "a1", { "邻居请求", "鄰居請求" } },
    { "panel", "MessageView", "a2", { "还没有新的邻居请求。", "還沒有新的鄰居請求。" } },
    { "panel", "MessageView", "a3", { "邀请好友", "邀請好友" } },
    { "panel", "MessageView", "a4", { "挑战", "挑戰" } },
    { "panel", "MessageView", "a5", { "还没有新的挑战。", "還沒有新的挑戰。" } },
    { "panel", "MessageView", "a6", { "材料请求", "材料請求" } },
    { "panel", "MessageView", "a7", { "还没有材料请求。", "還沒有材料請求。" } },
    { "panel", "MessageView", "a8", { "礼物", "禮物" } },
    { "panel", "MessageView", "a9", { "还没有收到礼物。", "還沒有收到禮物。" } },
    { "panel", "SocialPopUpCell", "a1", { "拜访", "拜訪" } },
    { "panel", "SocialPopUpCell", "a2", { "送礼", "送禮" } },
    { "panel", "SocialPopUpCell", "a3", { "回礼", "回禮" } },
    { "panel", "SocialPopUpCell", "a4", { "接受", "接受" } },
    { "panel", "SocialPopUpCell", "a5", { "拒绝", "拒絕" } },
    { "panel", "SocialPopUpCell", "a6", { "等级", "等級" } },
    { "panel", "SocialPopUpCell", "a7", { "分数", "分數" } },
    { "panel", "SocialPopUpCell", "a8", { "接受挑战？", "接受挑戰？" } },
    { "panel", "SocialPopUpCell", "a9", { "%@ 在「%@」中得了 %@ 分，你能超过吗？", "%@ 在「%@」中得了 %@ 分，你能超過嗎？" } },
    { "panel", "SocialPopUpCell", "a10", { "接受后马上开始这一关。", "接受後馬上開始這一關。" } },
    { "panel", "SocialCellView", "a1", { "等级", "等級" } },
    { "panel", "GiftTile", "a1", { "解锁", "解鎖" } },
    { "panel", "GiftTile", "a2", { "等级", "等級" } },
    { "panel", "GiftTile", "a3", { "神秘礼物", "神秘禮物" } },
    { "panel", "GiftTile", "a4", { "体力", "體力" } },
    { "panel", "GiftView", "a1", { "送出礼物", "送出禮物" } },
    { "panel", "AvailableGiftsView", "a1", { "礼物", "禮物" } },
    { "panel", "AvailableGiftsView", "a2", { "点选一件礼物", "點選一件禮物" } },
    { "panel", "GiftReceived", "a1", { "收到礼物", "收到禮物" } },
    { "panel", "GiftReceived", "a2", { "一件礼物", "一件禮物" } },
    { "panel", "GiftSentPopup", "a2", { "好的", "好的" } },
    { "panel", "GiftSentPopup", "a3", { "礼物已送出", "禮物已送出" } },
    { "panel", "GiftSentPopup", "a4", { "邻居们会很高兴收到你的礼物。", "鄰居們會很高興收到你的禮物。" } },
    { "panel", "AllNeighborsView", "a1", { "搜索邻居", "搜尋鄰居" } },
    { "panel", "NeighborTile", "a1", { "等级", "等級" } },
    { "panel", "SocialCommunityCell", "a1", { "发送请求？", "發送請求？" } },
    { "panel", "SocialCommunityCell", "a2", { "真的要邀请 [Play Id] 成为邻居吗？", "真的要邀請 [Play Id] 成為鄰居嗎？" } },
    { "panel", "SocialCommunityCell", "a3", { "不了", "不了" } },
    { "panel", "SocialCommunityCell", "a4", { "是的，发送", "是的，發送" } },
    { "panel", "NeighborView", "a1", { "搜索", "搜尋" } },
    { "panel", "NeighborView", "a2", { "这是你", "這是你" } },
    { "panel", "NeighborView", "a3", { "邀请更多好友", "邀請更多好友" } },
    { "panel", "NeighborView", "a4", { "邻居请求", "鄰居請求" } },
    { "panel", "NeighborView", "a5", { "请求", "請求" } },
    { "panel", "CompleteWonder", "a1", { "建成", "建成" } },
    { "panel", "CompleteWonder", "a2", { "需要", "需要" } },
    { "panel", "CompleteWonder", "a3", { "位邻居帮忙建造", "位鄰居幫忙建造" } },
    { "panel", "CompleteWonder", "a4", { "还差 %@ 位邻居", "還差 %@ 位鄰居" } },
    { "panel", "CompleteWonder", "a5", { "金币", "金幣" } },
    { "panel", "CompleteWonder", "a6", { "立即建成%@，花费 %@ 金币", "立即建成%@，花費 %@ 金幣" } },
    { "panel", "CompleteWonder", "a7", { "立即建成", "立即建成" } },
    { "panel", "CompleteWonder", "a8", { "邀请邻居", "邀請鄰居" } },
    { "panel", "GenericPopUp", "a8", { "退出", "退出" } },
    { "panel", "GenericPopUp", "a9", { "游戏数据加载失败，请稍后重新启动游戏。", "遊戲資料載入失敗，請稍後重新啟動遊戲。" } },
    { "panel", "GenericPopUp", "a10", { "提示", "提示" } },
    { "panel", "GenericPopUp", "a11", { "你今天已经向这位好友发起过挑战了。", "你今天已經向這位好友發起過挑戰了。" } },
    { "panel", "GenericPopUp", "a12", { "游戏已经运行了很长时间，需要重新启动。", "遊戲已經執行了很長時間，需要重新啟動。" } },
    { "panel", "GenericPopUp", "a13", { "重新启动", "重新啟動" } },
    { "panel", "GenericPopUp", "a14", { "挑战已发送", "挑戰已送出" } },
    { "panel", "GenericPopUp", "a15", { "你的挑战已经发送给好友！", "你的挑戰已經送給好友！" } },
    { "panel", "GenericPopUp", "a16", { "奇迹完成！", "奇蹟完成！" } },
    { "panel", "GenericPopUp", "a17", { "分享", "分享" } },
    { "panel", "GenericPopUp", "a18", { "告诉好友", "告訴好友" } },
    { "panel", "GenericPopUp", "a19", { "你已经向这位好友发送过请求了。", "你已經向這位好友送出過請求了。" } },
    { "panel", "GenericPopUp", "a20", { "这个游戏编号已经有人使用了，请换一个。", "這個遊戲編號已經有人使用了，請換一個。" } },
    { "panel", "GenericPopUp", "a21", { "重试", "重試" } },
    { "panel", "GenericPopUp", "a22", { "体力不足", "體力不足" } },
    { "panel", "GenericPopUp", "a23", { "你的体力不够了，休息一下或者补充体力吧。", "你的體力不夠了，休息一下或者補充體力吧。" } },
    { "panel", "GenericPopUp", "a24", { "找不到这个游戏编号。", "找不到這個遊戲編號。" } },
    { "panel", "GenericPopUp", "a25", { "无法使用体力罐", "無法使用體力罐" } },
    { "panel", "GenericPopUp", "a26", { "你的体力已经满了，现在不能使用体力罐。", "你的體力已經滿了，現在不能使用體力罐。" } },
    { "panel", "GenericPopUp", "a27", { "成功", "成功" } },
    { "panel", "GenericPopUp", "a28", { "你的游戏编号已经设置好了！", "你的遊戲編號已經設定好了！" } },
    { "panel", "GenericPopUp", "a29", { "邻居请求已发送！", "鄰居請求已送出！" } },
    { "panel", "GenericPopUp", "a30", { "正在前往邻居的花园……", "正在前往鄰居的花園……" } },
    { "panel", "GenericPopUp", "a31", { "立即完成所有建筑", "立即完成所有建築" } },
    { "panel", "GenericPopUp", "a32", { "要花金币立即完成所有正在建造的建筑吗？", "要花金幣立即完成所有正在建造的建築嗎？" } },
    { "panel", "GenericPopUp", "a33", { "取消", "取消" } },
    { "panel", "GenericPopUp", "a34", { "完成", "完成" } },
    { "panel", "GenericPopUp", "a35", { "每日奖励", "每日獎勵" } },
    { "panel", "GenericPopUp", "a36", { "你已经领取了今天的奖励，明天再来吧！", "你已經領取了今天的獎勵，明天再來吧！" } },
    { "panel", "GenericPopUp", "a37", { "好的", "好的" } },
    { "panel", "GenericPopUp", "a38", { "分享", "分享" } },
    { "panel", "GenericPopUp", "a39", { "关闭", "關閉" } },
    { "panel", "GenericPopUp", "a40", { "需要更新", "需要更新" } },
    { "panel", "GenericPopUp", "a41", { "有新版本可以使用了，请更新后继续游戏。", "有新版本可以使用了，請更新後繼續遊戲。" } },
    { "panel", "GenericPopUp", "a42", { "更新", "更新" } },
    { "panel", "GenericPopUp", "a43", { "拒绝", "拒絕" } },
    { "panel", "GenericPopUp", "a44", { "接受", "接受" } },
    { "panel", "GenericPopUp", "a45", { "邀请发送失败，请稍后再试。", "邀請發送失敗，請稍後再試。" } },
    { "panel", "GenericPopUp", "a46", { "预览", "預覽" } },
    { "panel", "GenericPopUp", "a47", { "你完成了奇迹", "你完成了奇蹟" } },
    { "panel", "NotEnoughGoldSilverPopUp", "a1", { "金币不足", "金幣不足" } },
    { "panel", "NotEnoughGoldSilverPopUp", "a2", { "你的金币不够了，要获取更多金币吗？", "你的金幣不夠了，要取得更多金幣嗎？" } },
    { "panel", "NotEnoughGoldSilverPopUp", "a3", { "获取金币", "取得金幣" } },
    { "panel", "NotEnoughGoldSilverPopUp", "a4", { "获取银币", "取得銀幣" } },
    { "panel", "NotEnoughGoldSilverPopUp", "a5", { "银币不足", "銀幣不足" } },
    { "panel", "NotEnoughGoldSilverPopUp", "a6", { "你的银币不够了，要获取更多银币吗？", "你的銀幣不夠了，要取得更多銀幣嗎？" } },
    { "panel", "NotEnoughNeighborPopUp", "a1", { "邻居不足", "鄰居不足" } },
    { "panel", "NotEnoughNeighborPopUp", "a2", { "建造这个奇迹需要更多邻居的帮助。", "建造這個奇蹟需要更多鄰居的幫助。" } },
    { "panel", "NotEnoughNeighborPopUp", "a3", { "邀请好友", "邀請好友" } },
    { "panel", "SentToInventory", "a3", { "确定", "確定" } },
    { "panel", "PopUpSell", "a1", { "出售", "出售" } },
    { "panel", "PopUpSell", "a2", { "确定要出售", "確定要出售" } },
    { "panel", "PopUpSell", "a3", { "取消", "取消" } },
    { "panel", "ModeSelectorButtons", "a1", { "返回", "返回" } },
    { "panel", "ModeSelectorButtons", "a2", { "主页", "主頁" } },
    { "panel", "PopUpSell", "a4", { "出售可得", "出售可得" } },
    { "panel", "FeatureTile", "a1", { "购买", "購買" } },
    { "panel", "FeatureTile", "a2", { "解锁", "解鎖" } },

    // UI texts: "<class>.<key>".
    { "ui", "GameRulesTexts", "emailSubject", { "快来和我一起玩 Tessaly！", "快來和我一起玩 Tessaly！" } },
    { "ui", "GameRulesTexts", "emailContent",
      { "我正在 Tessaly 里建造自己的历史花园，快来当我的邻居吧！", "我正在 Tessaly 裡建造自己的歷史花園，快來當我的鄰居吧！" } },
    // The likes a garden received, as the visit banner's own label says them before a like.
    { "ui", "GameRulesTexts", "likeText", { "获赞", "獲讚" } },
    { "ui", "GameRulesTexts", "restartMessage", { "游戏需要重新启动才能继续。", "遊戲需要重新啟動才能繼續。" } },
    { "ui", "GameRulesTexts", "FBAlbumName", { "Tessaly 相册", "Tessaly 相簿" } },
    { "ui", "GameRulesTexts", "LinkBodyFBDailybonusViral", { "我刚刚领取了每日奖励！", "我剛剛領取了每日獎勵！" } },
    { "ui", "GameRulesTexts", "LinkBodyFBLevelUpViral", { "我在 Tessaly 里升级了！", "我在 Tessaly 裡升級了！" } },
    { "ui", "GameRulesTexts", "LinkBodyFBFinalScoreViral", { "我在寻物场景中得到了高分！", "我在尋物場景中得到了高分！" } },
    { "ui", "GameRulesTexts", "LinkBodyFBFinalScoreBlitzViral", { "我在限时挑战中得到了高分！", "我在限時挑戰中得到了高分！" } },
    { "ui", "GameRulesTexts", "LinkBodyFBWonderCompleteViral", { "我建成了一座奇迹！", "我建成了一座奇蹟！" } },
    { "ui", "GameRulesTexts", "LinkBodyFBQuestCompleteViral", { "我完成了一个任务！", "我完成了一個任務！" } },
    { "ui", "GameRulesTexts", "LinkBodyInviteViral", { "来和我一起建造花园吧！", "來和我一起建造花園吧！" } },
    { "ui", "GameRulesTexts", "LinkBodyFBLoginViral", { "我开始玩 Tessaly 了！", "我開始玩 Tessaly 了！" } },
    { "ui", "GameRulesTexts", "LinkTitleFBDailybonusViral", { "每日奖励", "每日獎勵" } },
    { "ui", "GameRulesTexts", "LinkTitleFBLevelUpViral", { "升级啦", "升級啦" } },
    { "ui", "GameRulesTexts", "LinkTitleFBFinalScoreViral", { "新的高分", "新的高分" } },
    { "ui", "GameRulesTexts", "LinkTitleFBFinalScoreBlitzViral", { "限时高分", "限時高分" } },
    { "ui", "GameRulesTexts", "LinkTitleFBWonderCompleteViral", { "奇迹完成", "奇蹟完成" } },
    { "ui", "GameRulesTexts", "LinkTitleFBQuestCompleteViral", { "任务完成", "任務完成" } },
    { "ui", "GameRulesTexts", "LinkTitleInviteViral", { "邀请", "邀請" } },
    { "ui", "GameRulesTexts", "LinkTitleFBLoginViral", { "欢迎", "歡迎" } },
    { "ui", "GameRulesTexts", "LinkTitleFacebook", { "Tessaly iPad 版", "Tessaly iPad 版" } },
    // The scene starts again from its beginning (what was found is not kept), without its cost
    // a second time: the button says so.
    { "ui", "SkipScenePopup", "body",
        { "你上次有一个场景没有完成。要重新开始这个场景吗？这次不再消耗体力。",
            "你上次有一個場景沒有完成。要重新開始這個場景嗎？這次不再消耗體力。" } },
    { "ui", "SkipScenePopup", "exit", { "放弃", "放棄" } },
    { "ui", "SkipScenePopup", "continue", { "重新开始", "重新開始" } },
    // Popups of the game that are not built yet open a message box with these texts.
    { "ui", "NotEnoughEnergyPopUp", "title", { "体力不足", "體力不足" } },
    { "ui", "NotEnoughEnergyPopUp", "message", { "你的体力不够进入这个场景，请稍后再来。", "你的體力不夠進入這個場景，請稍後再來。" } },
    { "ui", "NotEnoughEnergyPopUp", "button", { "知道了", "知道了" } },
    // Building upgrades: the popup, its tiles and the popups it opens by name.
    { "ui", "UpgradeBuildingPopup", "title", { "升级%s", "升級%s" } },
    { "ui", "UpgradeBuildingPopup", "upgrade", { "升级", "升級" } },
    { "ui", "UpgradeBuildingPopup", "upgradeInstant", { "立即升级", "立即升級" } },
    { "ui", "UpgradeBuildingPopup", "rewards_title", { "升级奖励", "升級獎勵" } },
    { "ui", "UpgradeBuildingPopup", "complete", { "已备齐", "已備齊" } },
    { "ui", "UpgradeBuildingPopup", "buy", { "购买", "購買" } },
    { "ui", "UpgradeBuildingPopup", "ask", { "索取", "索取" } },
    { "ui", "UpgradeBuildingPopup", "tooltip",
      { "备齐所有材料就能升级；缺少的材料可以用金币一次补齐。", "備齊所有材料就能升級；缺少的材料可以用金幣一次補齊。" } },
    { "panel", "UpgradeBuildingPopUp", "a1", { "等级", "等級" } },
    { "panel", "UpgradeBuildingPopUp", "a2", { "最高等级", "最高等級" } },
    { "panel", "UpgradeRequirementTile", "a1", { "获取时光水晶", "獲取時光水晶" } },
    // Neighbour visits: the loading popup and the visit reward.
    { "panel", "VisitGardenPopup", "a1", { "正在返回你的花园……", "正在返回你的花園……" } },
    { "panel", "VisitGardenPopup", "a2", { "正在前往", "正在前往" } },
    { "panel", "RewardVisitNeighbourPopup", "a2", { "感谢你的拜访！", "感謝你的拜訪！" } },
    { "panel", "RewardVisitNeighbourPopup", "a3", { "收下", "收下" } },
    { "panel", "RewardVisitNeighbourPopup", "a4", { "送你一份拜访奖励", "送你一份拜訪獎勵" } },
    // Changing the play ID, and the free invites by play ID.
    { "panel", "ChangePlayIDPopup", "a1", { "更改游戏编号", "更改遊戲編號" } },
    { "panel", "ChangePlayIDPopup", "a2", { "输入新的游戏编号，好友可以用它找到你（最多15个字符）。", "輸入新的遊戲編號，好友可以用它找到你（最多15個字元）。" } },
    { "panel", "ChangePlayIDPopup", "a3", { "取消", "取消" } },
    { "panel", "ChangePlayIDPopup", "a4", { "确定", "確定" } },
    { "panel", "ChangePlayIDPopup", "a5", { "游戏编号为空", "遊戲編號為空" } },
    { "panel", "ChangePlayIDPopup", "a6", { "请输入一个游戏编号。", "請輸入一個遊戲編號。" } },
    { "panel", "ChangePlayIDPopup", "a7", { "好的", "好的" } },
    // The live invite tile: the word before an incentive's amount and the button of each kind.
    { "panel", "LiveTile", "a1", { "奖励", "獎勵" } },
    { "panel", "LiveTile", "a2", { "登录", "登入" } },
    { "panel", "LiveTile", "a3", { "邀请", "邀請" } },
    { "panel", "LiveTile", "a4", { "发邮件", "寄郵件" } },
    { "panel", "LiveTile", "a5", { "去看看", "去看看" } },
    { "panel", "FreeInvitesView", "a1", { "免费邀请", "免費邀請" } },
    { "panel", "FreeInvitesView", "a2", { "免费邀请好友", "免費邀請好友" } },
    { "panel", "FreeInvitesView", "a3", { "点击邀请", "點擊邀請" } },
    { "panel", "FreeInvitesView", "a4", { "正在计算……", "正在計算……" } },
    { "panel", "FreeInvitesView", "a6", { "更改", "更改" } },
    { "panel", "FreeInvitesView", "a7", { "添加", "添加" } },
    { "panel", "FreeInvitesView", "a8", { "我的游戏编号：", "我的遊戲編號：" } },
    { "panel", "FreeInvitesView", "a9", { "按游戏编号邀请：", "按遊戲編號邀請：" } },
    { "panel", "FreeInvitesView", "a10", { "现在就可以邀请好友！", "現在就可以邀請好友！" } },
    { "panel", "FreeInvitesView", "a11", { "请在", "請在" } },
    { "panel", "FreeInvitesView", "a12", { "小时", "小時" } },
    { "panel", "FreeInvitesView", "a13", { "分钟", "分鐘" } },
    { "panel", "FreeInvitesView", "a14", { "后再来邀请", "後再來邀請" } },
    { "panel", "FreeInvitesView", "a17", { "输入好友的游戏编号", "輸入好友的遊戲編號" } },
    { "panel", "FreeInviteTile", "a1", { "等级", "等級" } },
    { "panel", "FacebookInvite", "a19", { "加入奖励", "加入獎勵" } },
    { "panel", "FacebookInvite", "a20", { "邀请奖励", "邀請獎勵" } },
    { "panel", "FacebookInvite", "a1", { "登录 Facebook，邀请好友成为你的邻居，一起建造花园！", "登入 Facebook，邀請好友成為你的鄰居，一起建造花園！" } },
    { "panel", "FacebookInvite", "a2", { "登录 Facebook", "登入 Facebook" } },
    { "panel", "FacebookInvite", "a3", { "已有游戏", "已有遊戲" } },
    { "panel", "FacebookInvite", "a4", { "确定", "確定" } },
    { "panel", "FacebookInvite", "a5", { "绑定 Facebook", "綁定 Facebook" } },
    { "panel", "FacebookInvite", "a6", { "要把这个 Facebook 账号绑定到当前游戏吗？绑定后可以在其他设备上继续游戏。", "要把這個 Facebook 帳號綁定到目前的遊戲嗎？綁定後可以在其他裝置上繼續遊戲。" } },
    { "panel", "FacebookInvite", "a7", { "退出", "退出" } },
    { "panel", "FacebookInvite", "a8", { "绑定", "綁定" } },
    { "panel", "FacebookInvite", "a9", { "找到已有游戏", "找到已有遊戲" } },
    { "panel", "FacebookInvite", "a10", { "这个 Facebook 账号已经有一个游戏。要载入那个游戏吗？游戏将重新启动。", "這個 Facebook 帳號已經有一個遊戲。要載入那個遊戲嗎？遊戲將重新啟動。" } },
    { "panel", "FacebookInvite", "a11", { "载入", "載入" } },
    { "panel", "FacebookInvite", "a12", { "新的玩家", "新的玩家" } },
    { "panel", "FacebookInvite", "a13", { "这台设备正在玩另一个 Facebook 账号的游戏。要用这个账号开始新游戏吗？游戏将重新启动。", "這台裝置正在玩另一個 Facebook 帳號的遊戲。要用這個帳號開始新遊戲嗎？遊戲將重新啟動。" } },
    { "panel", "FacebookInvite", "a14", { "开始", "開始" } },
    { "panel", "FacebookInvite", "a15", { "登出", "登出" } },
    { "panel", "FacebookInvite", "a16", { "发送邀请", "發送邀請" } },
    { "panel", "FacebookInvite", "a17", { "所有好友都已邀请过了！", "所有好友都已邀請過了！" } },
    { "panel", "FacebookInvite", "a18", { "点击好友，邀请他们加入", "點擊好友，邀請他們加入" } },
    { "panel", "FacebookInvite", "a21", { "等级", "等級" } },
    { "panel", "FacebookInvite", "a22", { "邀请的好友加入游戏后会成为你的邻居，你们可以互相拜访、赠送礼物。", "邀請的好友加入遊戲後會成為你的鄰居，你們可以互相拜訪、贈送禮物。" } },
    { "panel", "FacebookInvite", "a23", { "预览", "預覽" } },
    { "panel", "FacebookInvite", "a24", { "搜索好友", "搜尋好友" } },
    { "panel", "InviteView", "a1", { "获得奖励！", "獲得獎勵！" } },
    { "panel", "InviteView", "a2", { "每有一位好友加入，", "每有一位好友加入，" } },
    { "panel", "InviteView", "a3", { "邀请人数没有上限", "邀請人數沒有上限" } },
    { "panel", "InviteView", "a4", { "好友接受", "好友接受" } },
    { "panel", "InviteView", "a5", { "你的挑战时，", "你的挑戰時，" } },
    { "panel", "SocialTile", "a1", { "等级", "等級" } },
    { "panel", "AddMoreNeighborPopUp", "a3", { "邀请好友", "邀請好友" } },
    { "ui", "GetMoreNeighborPopup", "title", { "邀请邻居", "邀請鄰居" } },
    { "ui", "GetMoreNeighborPopup", "desc", { "邻居越多，花园就能建得越大。现在就去邀请好友吧！", "鄰居越多，花園就能建得越大。現在就去邀請好友吧！" } },
    { "panel", "NativeContactsInvite", "a1", { "选择联系人，用电子邮件邀请", "選擇聯絡人，用電子郵件邀請" } },
    { "panel", "NativeContactsInvite", "a2", { "没有可以邀请的联系人了。", "沒有可以邀請的聯絡人了。" } },
    { "panel", "NativeContactsInvite", "a3", { "发送邮件", "發送郵件" } },
    { "panel", "NativeContactsInvite", "a4", { "搜索联系人", "搜尋聯絡人" } },
    // The microblog page and its invitation: "2", the store's short address, "3" and the play ID.
    { "panel", "SinaInvite", "a1", { "微博邀请", "微博邀請" } },
    { "panel", "SinaInvite", "a2", { "我在 Tessaly 里建造了一座漂亮的花园，快来下载游戏", "我在 Tessaly 裡建造了一座漂亮的花園，快來下載遊戲" } },
    { "panel", "SinaInvite", "a3", { "加我为邻居吧！我的游戏编号是", "加我為鄰居吧！我的遊戲編號是" } },
    { "panel", "SinaInvite", "a4", { "微博登录成功！", "微博登入成功！" } },
    { "panel", "SinaInvite", "a5", { "你已退出微博。", "你已登出微博。" } },
    { "panel", "SinaInvite", "a6", { "微博登录失败，请稍后再试。", "微博登入失敗，請稍後再試。" } },
    { "panel", "SinaInvite", "a7", { "确定", "確定" } },
    { "panel", "SinaInvite", "a8", { "登录微博", "登入微博" } },
    { "panel", "SinaInvite", "a9", { "退出", "登出" } },
    { "panel", "SinaInvite", "a10", { "邀请好友", "邀請好友" } },
    { "panel", "SinaInvite", "a11", { "在微博上分享你的花园和游戏编号，邀请好友来当邻居！", "在微博上分享你的花園和遊戲編號，邀請好友來當鄰居！" } },
    { "panel", "SocialPostPreviewPopup", "a1", { "确定", "確定" } },
    { "panel", "SocialPostPreviewPopup", "a2", { "我的花园", "我的花園" } },
    { "panel", "SocialPostPreviewPopup", "a3", { "发布邀请", "發佈邀請" } },
    // Leaderboards, the visit banner and the game-network pages.
    { "panel", "LeaderBoardView", "a1", { "排行榜", "排行榜" } },
    { "panel", "LeaderBoardView", "a2", { "看看谁的花园最受欢迎！点击拜访，为喜欢的花园点赞。", "看看誰的花園最受歡迎！點擊拜訪，為喜歡的花園點讚。" } },
    { "panel", "LeaderBoardView", "a3", { "知道了", "知道了" } },
    { "panel", "FriendLeaderBoardView", "a1", { "邻居排行", "鄰居排行" } },
    { "panel", "FriendLeaderBoardView", "a2", { "你还没有邻居。", "你還沒有鄰居。" } },
    { "panel", "FriendLeaderBoardView", "a3", { "邀请好友", "邀請好友" } },
    { "panel", "GlobalLeaderBoardView", "a1", { "推荐花园", "推薦花園" } },
    { "panel", "GlobalLeaderBoardView", "a2", { "全球排行", "全球排行" } },
    { "panel", "LeaderBoardTile", "a1", { "拜访", "拜訪" } },
    { "panel", "LeaderBoardTile", "a2", { "这是你", "這是你" } },
    { "panel", "LeaderBoardTile", "a3", { "等级", "等級" } },
    { "panel", "VisitFriendsGardenController", "a1", { "邻居的花园", "鄰居的花園" } },
    { "panel", "VisitFriendsGardenController", "a3", { "等级", "等級" } },
    { "panel", "VisitFriendsGardenController", "a4", { "获赞", "獲讚" } },
    { "panel", "Constants", "a3", { "邀请你一起玩 Tessaly，来当我的邻居吧！", "邀請你一起玩 Tessaly，來當我的鄰居吧！" } },
    { "panel", "GameCenterInvite", "a4", { "登录 Game Center，邀请好友成为邻居。", "登入 Game Center，邀請好友成為鄰居。" } },
    { "panel", "GameCenterInvite", "a5", { "登录", "登入" } },
    { "panel", "GameCenterInvite", "a6", { "退出", "登出" } },
    { "panel", "GameCenterInvite", "a7", { "发送", "發送" } },
    { "panel", "GameCenterInvite", "a8", { "搜索好友", "搜尋好友" } },
    { "panel", "OpenFeintInvite", "a4", { "登录 OpenFeint，邀请好友成为邻居。", "登入 OpenFeint，邀請好友成為鄰居。" } },
    { "panel", "OpenFeintInvite", "a5", { "登录", "登入" } },
    { "panel", "OpenFeintInvite", "a6", { "我的主页", "我的主頁" } },
    { "panel", "OpenFeintInvite", "a8", { "搜索好友", "搜尋好友" } },
    { "panel", "OpenFeintInvite", "a1", { "OpenFeint 邀请", "OpenFeint 邀請" } },
    { "panel", "OpenFeintInvite", "a2", { "点击好友立即发送邀请", "點擊好友立即發送邀請" } },
    { "panel", "OpenFeintInvite", "a3", { "没有可以邀请的好友了。", "沒有可以邀請的好友了。" } },
    { "panel", "GameCenterInvite", "a1", { "Game Center 好友请求", "Game Center 好友請求" } },
    { "panel", "GameCenterInvite", "a2", { "选择好友，发送好友请求", "選擇好友，發送好友請求" } },
    { "panel", "GameCenterInvite", "a3", { "没有可以邀请的好友了。", "沒有可以邀請的好友了。" } },
    { "ui", "NotEnoughText", "getMoreSilver", { "银币不足", "銀幣不足" } },
    { "ui", "NotEnoughText", "money_desc", { "你的银币不够了，完成场景可以赚取更多银币。", "你的銀幣不夠了，完成場景可以賺取更多銀幣。" } },
    { "ui", "MaterialGiftPopup", "giftSentPopupHeader", { "请求已发送", "請求已發送" } },
    { "ui", "MaterialGiftPopup", "giftSentPopupDesc", { "邻居们很快就会送来材料。", "鄰居們很快就會送來材料。" } },
    // The material request popup, its grids and the confirmation.
    { "ui", "MaterialGiftPopup", "headerText", { "向邻居索取材料", "向鄰居索取材料" } },
    { "ui", "MaterialGiftPopup", "requestButtonText", { "发送请求", "發送請求" } },
    { "ui", "MaterialGiftPopup", "material", { "材料", "材料" } },
    { "ui", "MaterialGiftPopup", "tapToSelectMaterial", { "点选一种需要的材料", "點選一種需要的材料" } },
    { "ui", "MaterialGiftPopup", "neighbor", { "邻居", "鄰居" } },
    { "ui", "MaterialGiftPopup", "noNeighbor", { "今天已经问过所有邻居了。", "今天已經問過所有鄰居了。" } },
    // The neighbour picker's hint serves the gift tab (sending) and the material request (asking).
    { "ui", "MaterialGiftPopup", "tapToSelectNeighbors", { "点选邻居", "點選鄰居" } },
    { "panel", "MaterialGiftPopup", "a1", { "返回", "返回" } },
    { "ui", "GiftSentPopup", "ok", { "好的", "好的" } },
    // The upgrade marker's help popover and the congratulation after an upgrade.
    { "panel", "UpgradeBuildingTooltipController", "a1",
      { "备齐所有材料就能升级建筑。", "備齊所有材料就能升級建築。" } },
    { "ui", "levelupgradepopup", "title", { "恭喜！", "恭喜！" } },
    { "ui", "levelupgradepopup", "message", { "%Item Name%升到了第%Level Name%级！", "%Item Name%升到了第%Level Name%級！" } },
    { "ui", "levelupgradepopup", "statictext", { "告诉朋友们这个好消息吧。", "告訴朋友們這個好消息吧。" } },
    { "ui", "levelupgradepopup", "viralbuttonlabel", { "告诉朋友", "告訴朋友" } },
    { "ui", "levelupgradepopup", "previewMessage",
      { "我的%building_name%升到了第%level%级，快来我的花园看看吧！", "我的%building_name%升到了第%level%級，快來我的花園看看吧！" } },
    { "ui", "levelupgradepopup", "viralImageURL", { "newsfeeds/upgrade_level%levelNumber%.png", "newsfeeds/upgrade_level%levelNumber%.png" } },
    { "panel", "LevelUpgradePopUp", "a1", { "预览", "預覽" } },
    { "panel", "LevelUpgradePopUp", "a2", { "分享", "分享" } },
    { "panel", "LevelUpgradePopUp", "a3", { "关闭", "關閉" } },
    { "ui", "HelpView", "title", { "帮助", "幫助" } },
    { "ui", "HelpView", "message", { "在场景里找出清单上的物品，用赚来的银币装扮你的花园。", "在場景裡找出清單上的物品，用賺來的銀幣裝扮你的花園。" } },
    { "ui", "HelpView", "button", { "关闭", "關閉" } },
    { "ui", "MonetizationView", "title", { "商店", "商店" } },
    { "ui", "MonetizationView", "message", { "商店暂时无法购买，请稍后再试。", "商店暫時無法購買，請稍後再試。" } },
    { "ui", "MonetizationView", "button", { "关闭", "關閉" } },
    { "ui", "DailyBonusCompletePopup", "mystery", { "神秘奖励", "神秘獎勵" } },
    { "ui", "DailyBonusCompletePopup", "congrats", { "恭喜你获得了%rewardName%！", "恭喜你獲得了%rewardName%！" } },
    { "ui", "NewspaperPopup", "featured_item_buy_title", { "购买成功", "購買成功" } },
    { "ui", "NewspaperPopup", "featured_item_buy_desc", { "%nameItem%已经放进你的仓库了。", "%nameItem%已經放進你的倉庫了。" } },
    { "ui", "TiledSceneSelectPanel", "locked", { "未解锁", "未解鎖" } },
    { "ui", "TiledSceneSelectPanel", "play", { "开始", "開始" } },

    // Garden texts.
    { "iso", "ISOTopHudController", "level", { "等级", "等級" } },
    { "iso", "ISOTopHudController", "energy", { "体力", "體力" } },
    { "iso", "ISOTopHudController", "reputation", { "声望", "聲望" } },
    { "iso", "ISOTopHudController", "energyFull", { "你的体力已经补满了，快回来玩吧！", "你的體力已經補滿了，快回來玩吧！" } },
    { "iso", "ISOBottomHudController", "build", { "建造", "建造" } },
    { "iso", "ISOBottomHudController", "inventory", { "仓库", "倉庫" } },
    { "iso", "ISOBottomHudController", "neighbours", { "邻居", "鄰居" } },

    // Hidden-object scene texts.
    { "hog", "HOGBottomHud", "score", { "分数", "分數" } },
    { "hog", "HOGBottomHud", "hint", { "提示", "提示" } },
    { "hog", "HOGTopHud", "time", { "时间", "時間" } },
    { "hog", "Mastery", "none_mastery", { "无", "無" } },
    { "hog", "Mastery", "bronze_mastery", { "铜星", "銅星" } },
    { "hog", "Mastery", "silver_mastery", { "银星", "銀星" } },
    { "hog", "Mastery", "gold_mastery", { "金星", "金星" } },
    { "hog", "Mastery", "platinum_mastery", { "白金星", "白金星" } },

    { "misc", "Loading", "text", { "正在加载……", "正在載入……" } },
    { "misc", "Loading", "tip1", { "建造更多建筑可以提高花园的声望。", "建造更多建築可以提高花園的聲望。" } },
    { "misc", "Loading", "tip2", { "体力会随着时间慢慢恢复。", "體力會隨著時間慢慢恢復。" } },


    { "collections", "collection_tea_set", "title", { "茶具收藏", "茶具收藏" } },
    { "collections", "collection_tea_set", "description", { "集齐一套精美的茶具。", "集齊一套精美的茶具。" } },

    { "tutorial", "step1", "text", { "欢迎来到你的花园！", "歡迎來到你的花園！" } },
    { "tutorial", "step2", "text", { "点击建造按钮，挑选一座建筑。", "點擊建造按鈕，挑選一座建築。" } },
    { "tutorial", "step3", "text", { "把建筑放在花园里，然后点击确定。", "把建築放在花園裡，然後點擊確定。" } },

    { "interactive_tutorial", "InteractiveTutorial", "tapBuilding", { "点击这座建筑。", "點擊這座建築。" } },
    { "interactive_tutorial", "InteractiveTutorial", "findItem", { "在场景里找到这件物品。", "在場景裡找到這件物品。" } },

    { "newspaper", "Newspaper", "title", { "花园日报", "花園日報" } },
    { "newspaper", "Newspaper", "entry1", { "元宵灯会开幕了，快去看看吧！", "元宵燈會開幕了，快去看看吧！" } },
    { "newspaper", "Newspaper", "entry2", { "新建筑“宝塔”上架了。", "新建築「寶塔」上架了。" } },
    { "newspaper", "Newspaper", "entry3", { "每天登录都能领取奖励。", "每天登入都能領取獎勵。" } },

    { "cross_promotions", "TessalyPuzzle", "title", { "Tessaly 拼图", "Tessaly 拼圖" } },
    { "cross_promotions", "TessalyPuzzle", "description", { "用历史名画拼出美丽的图画。", "用歷史名畫拼出美麗的圖畫。" } },

    // The garden's bars: the energy offer, the energy-full reminder, the tooltips and the way home.
    { "panel", "ISOTopHud", "a1", { "获取体力", "獲取體力" } },
    { "panel", "ISOTopHud", "a2", { "你的体力已经恢复满了，快回花园探索新场景吧！", "你的體力已經恢復滿了，快回花園探索新場景吧！" } },
    { "panel", "ISOTopHud", "a3", { "体力已满！", "體力已滿！" } },
    { "panel", "ISOTopHud", "a4", { "下一点体力：", "下一點體力：" } },
    { "panel", "ISOTopHud", "a5", { "还需要", "還需要" } },
    { "panel", "ISOTopHud", "a6", { "经验升到等级", "經驗升到等級" } },
    { "panel", "ReputionTooltipController", "a2", { "还需要", "還需要" } },
    { "panel", "ReputionTooltipController", "a4", { "声望已足够解锁", "聲望已足夠解鎖" } },
    { "panel", "ReputionTooltipController", "a5", { "声望才能解锁", "聲望才能解鎖" } },
    { "panel", "ISOBottomHud", "a1", { "回家", "回家" } },
    { "panel", "SetGardenInfoAction", "a1", { "花园名称", "花園名稱" } },
    { "panel", "SetGardenInfoAction", "a2", { "确定", "確定" } },

    // A scene play: both bars, the take-it-easy panel, the exit question and the failed-start notice.
    { "panel", "HogTopHud", "a1", { "得分", "得分" } },
    { "panel", "HogTopHud", "a2", { "连击", "連擊" } },
    { "panel", "HogTopHud", "a3", { "新手教学", "新手教學" } },
    { "panel", "HogTopHud", "a4", { "完成教学后才能离开场景。", "完成教學後才能離開場景。" } },
    { "panel", "HogTopHud", "a5", { "好的", "好的" } },
    { "panel", "HogBottomHud", "a3", { "提示", "提示" } },
    { "panel", "HogBottomHud", "a4", { "限时挑战", "限時挑戰" } },
    { "panel", "HogBottomHud", "a5", { "找出两幅画的不同之处", "找出兩幅畫的不同之處" } },
    { "panel", "HogBottomHud", "a1", { "已找到", "已找到" } },
    { "panel", "HogBottomHud", "a2", { "件", "件" } },
    { "panel", "HogBottomHud", "a6", { "已找出不同：", "已找出不同：" } },
    { "panel", "BlitzStartPopup", "a1", { "限时寻物", "限時尋物" } },
    { "panel", "BlitzStartPopup", "a2", { "60秒内在邻居的场景里找出尽可能多的物品！", "60秒內在鄰居的場景裡找出盡可能多的物品！" } },
    { "panel", "BlitzStartPopup", "a3", { "开始", "開始" } },
    { "panel", "FinalScorePanelBlitz", "a2", { "获得奖励", "獲得獎勵" } },
    { "panel", "FinalScorePanelBlitz", "a4", { "告诉好友", "告訴好友" } },
    { "panel", "FinalScorePanelBlitz", "a5", { "预览", "預覽" } },
    { "panel", "FinalScorePanelBlitz", "a6", { "返回花园", "返回花園" } },
    { "panel", "TakeItEasyPopUp", "a1", { "慢慢来！", "慢慢來！" } },
    { "panel", "TakeItEasyPopUp", "a2", { "乱点会扰乱时空！请稍候再继续寻找……", "亂點會擾亂時空！請稍候再繼續尋找……" } },
    // The hint shop.
    { "panel", "HintJamPopup", "a1", { "选一个道具包，马上继续寻找！", "選一個道具包，馬上繼續尋找！" } },
    { "panel", "HintJamPopup", "a2", { "你的金币：", "你的金幣：" } },
    { "panel", "HintJamPopup", "a3", { "温度计", "溫度計" } },
    { "panel", "HintJamPopup", "a4", { "透视镜", "透視鏡" } },
    { "panel", "HintJamPopup", "a5", { "闪光灯", "閃光燈" } },
    { "panel", "BuyGoodsTile", "a1", { "购买", "購買" } },
    { "panel", "BuyGoodsTile", "a2", { "个透视镜", "個透視鏡" } },
    { "panel", "BuyGoodsTile", "a3", { "个温度计", "個溫度計" } },
    { "panel", "BuyGoodsTile", "a4", { "个闪光灯", "個閃光燈" } },
    { "ui", "LowToolsPopup", "outof", { "%toolName%用完了！", "%toolName%用完了！" } },
    { "ui", "NotEnoughText", "crowns_title", { "金币不足", "金幣不足" } },
    { "ui", "NotEnoughText", "crowns_desc", { "你的金币不够，去商店看看吧。", "你的金幣不夠，去商店看看吧。" } },
    { "ui", "HOGExitConfirmationPopup", "title_0", { "离开场景？", "離開場景？" } },
    { "ui", "HOGExitConfirmationPopup", "body_0", { "现在离开，本次寻物的进度将会丢失。", "現在離開，本次尋物的進度將會遺失。" } },
    { "ui", "HOGExitConfirmationPopup", "exit", { "离开", "離開" } },
    { "ui", "HOGExitConfirmationPopup", "continue", { "继续", "繼續" } },
    { "ui", "HOGManager", "scene_failed_title", { "场景暂时无法打开", "場景暫時無法開啟" } },
    { "ui", "HOGManager", "scene_failed_message", { "场景没有加载成功，请稍后再试。", "場景沒有載入成功，請稍後再試。" } },
    { "ui", "HOGManager", "scene_failed_okay", { "确定", "確定" } },
    { "ui", "completeAllConstructionPopup", "title", { "立即完成建造", "立即完成建造" } },
    { "ui", "completeAllConstructionPopup", "message", { "花金币让所有正在建造的建筑立即完工吗？", "花金幣讓所有正在建造的建築立即完工嗎？" } },
    { "ui", "completeAllConstructionPopup", "left_button_text", { "取消", "取消" } },
    { "ui", "completeAllConstructionPopup", "right_button_text", { "%complete_construction_cost% 金币完成", "%complete_construction_cost% 金幣完成" } },
    { "ui", "NotEnoughText", "crowns_title", { "金币不足", "金幣不足" } },
    { "ui", "NotEnoughText", "crowns_desc", { "你的金币不够完成所有建筑。", "你的金幣不夠完成所有建築。" } },    // The building drawer, its tiles and the neighbour shortage of an expansion.
    { "panel", "BuildDrawer", "a1", { "返回", "返回" } },
    { "panel", "BuildDrawer", "a2", { "编辑花园", "編輯花園" } },
    { "panel", "BuildDrawer", "a3", { "商店", "商店" } },
    { "panel", "BuildDrawer", "a4", { "向邻居要礼物", "向鄰居要禮物" } },
    { "panel", "BuildDrawer", "a5", { "文物", "文物" } },
    { "panel", "BuildDrawer", "a6", { "建筑", "建築" } },
    { "panel", "BuildDrawer", "a7", { "装饰", "裝飾" } },
    { "panel", "BuildDrawer", "a8", { "奇观", "奇觀" } },
    { "panel", "BuildDrawer", "a9", { "小路", "小路" } },
    { "panel", "BuildDrawer", "a10", { "扩建", "擴建" } },
    { "panel", "BuildDrawer", "a11", { "仓库", "倉庫" } },
    { "panel", "BuildDrawer", "a12", { "使用", "使用" } },
    { "panel", "BuildDrawer", "a13", { "等级", "等級" } },
    { "panel", "BuildDrawer", "a14", { "尚未获得", "尚未獲得" } },
    { "panel", "BuildDrawer", "a15", { "花园已经是最大尺寸了", "花園已經是最大尺寸了" } },
    { "panel", "BuildDrawer", "a16", { "仓库是空的，向邻居要些礼物吧", "倉庫是空的，向鄰居要些禮物吧" } },
    { "panel", "BuildTile", "a1", { "购买", "購買" } },
    { "panel", "BuildTile", "a2", { "详情", "詳情" } },
    { "panel", "BuildTile", "a3", { "摆放", "擺放" } },
    { "panel", "BuildTile", "a4", { "奇观已在仓库里，可以摆放到花园中。", "奇觀已在倉庫裡，可以擺放到花園中。" } },
    { "panel", "BuildTile", "a5", { "已建在花园里", "已建在花園裡" } },
    { "panel", "BuildTile", "a6", { "升级", "升級" } },
    { "panel", "BuildTile", "a7", { "扩建", "擴建" } },
    { "panel", "BuildTile", "a8", { "你的花园扩大到了 %d×%d！", "你的花園擴大到了 %d×%d！" } },
    { "panel", "BuildTile", "a9", { "太好了", "太好了" } },
    { "panel", "BuildTile", "a10", { "花园扩建", "花園擴建" } },
    { "panel", "BuildTile", "a11", { "还差 %d 位邻居", "還差 %d 位鄰居" } },
    { "panel", "AddMoreNeighborPopUp", "a1", { "需要更多邻居", "需要更多鄰居" } },
    { "panel", "AddMoreNeighborPopUp", "a2", { "邀请好友成为你的邻居，就能扩建花园了。", "邀請好友成為你的鄰居，就能擴建花園了。" } },
    { "ui", "NotEnoughText", "getMoreSilver", { "银币不足", "銀幣不足" } },
    { "ui", "NotEnoughText", "money_desc", { "你的银币不够，去商店换一些吧。", "你的銀幣不夠，去商店換一些吧。" } },
};
// clang-format on

void addGeneratedTexts(TextFileWriter& writer, Language language, std::string_view category)
{
    // Adds the texts that follow from the demo data instead of being typed into a table. The chain
    // compares the category with five names and runs one branch at most; for the other ten
    // categories, such as panel or hog, the writer is left as it was. Because the buildings,
    // stories and scenes are read here, a new entry in their tables gets its texts without a
    // change in this function. A new generated category needs a branch here as well as its name in
    // kCategories.
    if (category == "quests") {
        // DemoQuests is handed this same writer, so its texts end up in one file with any table
        // rows of the category quests.
        DemoQuests::addTexts(writer, language);
    } else if (category == "decorations") {
        // A building fills one group, named by building.name, with the keys title and description.
        // Two buildings of the same name would share that group, so the names in demoBuildings
        // have to be unique for their texts to stay apart.
        for (const DemoBuilding& building : demoBuildings()) {
            // in(language) picks the wording from the pair stored with the building, so this loop
            // needs no language test. The mission and scene descriptions further down do need one,
            // because their sentences are put together here.
            writer.add(building.name, "title", building.title.in(language));
            writer.add(building.name, "description", building.description.in(language));
        }
    } else if (category == "stories") {
        // Story 101 becomes the group story_spring_garden with its title and description. Both
        // texts are stored in DemoStories, whereas missions and scenes store only a title and have
        // their description composed below.
        for (const DemoStory& story : demoStories()) {
            writer.add(story.name, "title", story.title.in(language));
            writer.add(story.name, "description", story.description.in(language));
        }
    } else if (category == "missions") {
        // Missions are reached through their stories because DemoStories offers no other way to
        // them: a mission array that no story's span refers to gets no texts. The outcome is one
        // flat set of groups in which the story no longer shows, so mission names must be unique
        // across all stories and not just within one. A story with an empty span adds nothing.
        for (const DemoStory& story : demoStories()) {
            for (const DemoMission& mission : story.missions) {
                // The title goes under the mission's own name and not under that of its scene.
                // Mission 1001 plays in scene 1, yet it writes 茶馆清晨 to the missions file, while
                // the scene writes 茶馆 to the scenes file.
                writer.add(mission.name, "title", mission.title.in(language));
                // Missions carry no description, so one is built around the title. Mission 1001
                // gives 在“茶馆清晨”里找出所有隐藏的物品。 in Simplified and 在「茶館清晨」裡找出所有隱藏的物品。 in Traditional.
                // The quotation marks differ as well as the characters, so a whole sentence is
                // chosen and not just the title. Any language other than Simplified takes the
                // second form. Wrapping the title in std::string gives the + operator a string to
                // join the literals to.
                const std::string description = language == Language::Simplified
                    ? "在“" + std::string(mission.title.zhCn) + "”里找出所有隐藏的物品。"
                    : "在「" + std::string(mission.title.zhTw) + "」裡找出所有隱藏的物品。";
                // The sentence is a local string that ends with this turn of the loop, so add has
                // to take what it needs from it before returning; a view kept for later would
                // point at freed text.
                writer.add(mission.name, "description", description);
            }
        }
    } else if (category == "scenes") {
        // Scenes are walked on their own and not through the missions, so a scene gets its texts
        // whether or not a mission plays there. It also means that a shared scene is handled once:
        // missions 1003 and 1101 both use scene 3, but its title and description are added a
        // single time.
        for (const DemoScene& scene : demoScenes()) {
            // in(language) and the test below have to agree on the edition, zhCn for Simplified
            // and zhTw otherwise, or a scene's title and description would come out in different
            // scripts.
            writer.add(scene.name, "title", scene.title.in(language));
            // Works as for missions, but without quotation marks: scene 1 yields 茶馆里藏着许多宝物，仔细找找吧。
            // The title stands at the very start of the sentence and is followed by the word for
            // "inside", so a scene title has to read as a place. A change of wording has to be
            // made in both branches, since neither edition is derived from the other.
            const std::string description = language == Language::Simplified
                ? std::string(scene.title.zhCn) + "里藏着许多宝物，仔细找找吧。"
                : std::string(scene.title.zhTw) + "裡藏著許多寶物，仔細找找吧。";
            writer.add(scene.name, "description", description);
        }
    }
}

} // namespace

// The span refers to a constant array with static storage, so callers may keep it for the whole
// run. It lets them go through the same categories as addTo, in the same order, without a second
// list to maintain.
std::span<const std::string_view> DemoTexts::categories()
{
    return kCategories;
}

// Returns only the rows typed into this file's own table. The tables of the store, the offers, the
// tutorial and the rest are left out, and so are the generated texts; fileXml is what brings them
// all together. The two editions of a row carry the same placeholders: BuildTile a8 has %d twice
// in both, and SocialPopUpCell a9 has %@ three times. Such placeholders are told apart by position
// alone, so a translation must keep their number and their order.
std::span<const DemoText> DemoTexts::fixedTexts()
{
    // Some keys in this table are tied to values from elsewhere. ServerErrors uses "a" and the
    // error code, so code 402 reads a402. GiftTitles uses the gift_key that giftsReply in
    // DemoStartupReplies builds, g3 for gift 3, or the name of an inbox gift, such as goggles.
    // Renaming a key of this kind here alone cuts the text off from the number or name it belongs
    // to.
    return kTexts;
}

// The one place where a file's base name is formed: panel gives text_manager_panel.xml. assetKey
// and bundleName both append it, so a new pattern here moves the asset and the bundled copy
// together. The category is not checked against kCategories; an unlisted one yields a well-formed
// name for a file that addTo does not write.
std::string DemoTexts::fileName(std::string_view category)
{
    return "text_manager_" + std::string(category) + ".xml";
}

// The language is a folder level in the key: with the code zh_cn and the category panel it reads
// xml/zh_cn/text_manager_panel.xml. The base name is the same in all languages, so the folder is
// what keeps the key of one edition apart from that of another.
std::string DemoTexts::assetKey(Language language, std::string_view category)
{
    return "xml/" + std::string(languageCode(language)) + "/" + fileName(category);
}

// The bundled copy has no folder for its language, so the key is folded into one flat name:
// "catalog_" and then the asset key with its slashes turned into underscores, as in
// catalog_xml_zh_cn_text_manager_panel.xml. assetKey and this method spell out their layouts
// separately, so a change to the key has to be repeated here for the two names to keep matching.
// The language code stays in the name because nothing else would tell the editions apart.
std::string DemoTexts::bundleName(Language language, std::string_view category)
{
    return "catalog_xml_" + std::string(languageCode(language)) + "_" + fileName(category);
}

// Builds the content of one file in two passes over one writer: the table rows of the category
// first, the generated texts after them. For missions the second pass alone brings 30 texts, a
// title and a description for each of the 15 missions in DemoStories. The method keeps nothing
// between calls, so one file can be built without the others. An unlisted category is not refused;
// the result then holds whatever rows the tables have under it, which may be none.
std::string DemoTexts::fileXml(Language language, std::string_view category)
{
    // A new writer for each call keeps the categories apart; a shared one would carry the rows of
    // one file over into the next.
    TextFileWriter writer;
    // Eleven tables feed the files: kTexts and the ten that other demo classes expose. A new table
    // has to be listed here, or its rows reach no file. kTexts is turned into a span explicitly
    // because the elements of this braced list must all have one type, and a plain array would not
    // fit beside the spans. A span only refers to its rows, so the tables behind the list have to
    // outlive the loop. Rows are handed to the writer in the order of this list.
    for (std::span<const DemoText> table : { std::span<const DemoText>(kTexts), DemoSceneSelectPictures::texts(),
             DemoStore::texts(), DemoOffers::texts(), DemoPromotions::texts(), DemoNewsPaper::texts(),
             // The daily bonus and the featured strip.
             DemoDailyBonus::texts(),
             // The quest icons and the reminder.
             DemoQuestHudPictures::texts(),
             // The quest popups, dialogues, tooltips and help.
             DemoQuestPopups::texts(),
             // The first-run tutorial.
             DemoTutorial::texts(),
             // The tutorial's popups and the level-up popup.
             DemoTutorialPopups::texts() })
        for (const DemoText& text : table) {
            // The tables mix categories, so a row passes only when its category equals the one
            // asked for. DemoStore's row for panel, EnergyTile and a1 is passed over while the ui
            // file is built and added to the panel file, as 购买 for Simplified and 購買 for
            // Traditional. Over a full run of addTo a row is tested fifteen times per language,
            // once for each category, and goes into one file per language if its category is
            // listed.
            if (text.category == category)
                writer.add(text.group, text.key, text.text.in(language));
        }
    // Works on the same writer as the tables, so a category can hold typed and generated texts
    // side by side. For a category without a generator the call changes nothing, which spares this
    // method from having to know which ones are generated.
    addGeneratedTexts(writer, language, category);
    // The writer is turned into XML whatever it holds. A category that matched no rows is not
    // treated as an error, neither here nor in addTo, which adds the result without looking into
    // it.
    return writer.toXml();
}

// Adds two copies for each pair of language and category, an asset under assetKey and a bundle
// file under bundleName. With two languages, the fifteen categories make 30 documents and 60
// additions. The first failure ends the run with the builder's status. What was added before it is
// not taken back here, so after a failure the builder may hold a part of the texts, and the caller
// should go by the returned status.
Status DemoTexts::addTo(ContentBuilder& builder)
{
    // A language added to kLanguages gets its files from this loop without further change. Its
    // mission and scene descriptions would use the Traditional sentences, though, since
    // addGeneratedTexts tests for Simplified alone.
    for (Language language : kLanguages) {
        for (std::string_view category : kCategories) {
            // Built once and used for both additions, so the asset and the bundled copy have the
            // same content. Calling fileXml for each would also repeat the scan of all the tables.
            const std::string xml = fileXml(language, category);
            // The asset goes first. If the builder refuses it, the bundled copy of this category
            // is not tried and the remaining categories and languages are skipped.
            if (Status added = builder.addAsset(assetKey(language, category), xml); !added)
                return added;
            // bundleName returns a bare file name, so the bundle folder is put in front here. All
            // the text files of all languages lie directly in that folder, which works only
            // because the name itself carries both the language and the category.
            const std::string bundled = std::string(kBundleFolder) + "/" + bundleName(language, category);
            if (Status added = builder.addFile(bundled, xml); !added)
                return added;
        }
    }
    // Reached only when all the additions have passed their tests; the default Status stands for
    // success, as it does at the end of DemoStore::addTo.
    return {};
}

} // namespace tessaly::content
