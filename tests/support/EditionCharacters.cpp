#include "support/EditionCharacters.h"

#include <cstddef>
#include <vector>

namespace tessaly::test {

namespace {

// Character by character, the simplified form of each pair and its traditional form.
constexpr std::string_view kSimplified = "万与丛东丝丢两个为丽乐书买乱仅从仓仪们价优会伞伟体儿兑关兴养"
                                         "内写农凉击刚别务动励单历双发号吗听启响喷园图圆场块坚坛墙声壶"
                                         "处备复够头奖学宝宫对寻导将尽层屉属屿岛币带帮广库开弃张强当录"
                                         "态戏战扩扰护报择换摆数斋无时暂机杂条来柜树桥检楼横樱欢气没测"
                                         "浑温满灯炉点烛烧热狮现珑电画盖盘砖砚确礼离种称窑笔笼筑筝红级"
                                         "纸线细织终经绑结给络绝继续绵绸缓编网罗联脚节荐莲获萨蚕蜡补装"
                                         "见观视览触计让许设访证评诉词试诗该详说请读谁谜谢败账购费赏赚"
                                         "赞赠赢踪车轮轴轻载辑输边过还这进远连适选邮邻钟钥钮钱铃铛铜银"
                                         "铺锁锦镜长门闪闭问间闹阁随静页预领题额风飘飞饰馆马驾验鱼鲤鸟"
                                         "鸡鹅齐";
constexpr std::string_view kTraditional = "萬與叢東絲丟兩個為麗樂書買亂僅從倉儀們價優會傘偉體兒兌關興養"
                                          "內寫農涼擊剛別務動勵單歷雙發號嗎聽啟響噴園圖圓場塊堅壇牆聲壺"
                                          "處備復夠頭獎學寶宮對尋導將盡層屜屬嶼島幣帶幫廣庫開棄張強當錄"
                                          "態戲戰擴擾護報擇換擺數齋無時暫機雜條來櫃樹橋檢樓橫櫻歡氣沒測"
                                          "渾溫滿燈爐點燭燒熱獅現瓏電畫蓋盤磚硯確禮離種稱窯筆籠築箏紅級"
                                          "紙線細織終經綁結給絡絕繼續綿綢緩編網羅聯腳節薦蓮獲薩蠶蠟補裝"
                                          "見觀視覽觸計讓許設訪證評訴詞試詩該詳說請讀誰謎謝敗帳購費賞賺"
                                          "讚贈贏蹤車輪軸輕載輯輸邊過還這進遠連適選郵鄰鐘鑰鈕錢鈴鐺銅銀"
                                          "鋪鎖錦鏡長門閃閉問間鬧閣隨靜頁預領題額風飄飛飾館馬駕驗魚鯉鳥"
                                          "雞鵝齊";

// The UTF-8 sequences of a text, one string a character.
std::vector<std::string_view> charactersOf(std::string_view text)
{
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

std::string foundIn(std::string_view text, std::string_view table)
{
    const std::vector<std::string_view> listed = charactersOf(table);
    std::string found;
    for (std::string_view character : charactersOf(text))
        if (character.size() > 1 && found.find(character) == std::string::npos)
            for (std::string_view entry : listed)
                if (entry == character) {
                    found += character;
                    break;
                }
    return found;
}

} // namespace

std::string EditionCharacters::simplifiedOnlyIn(std::string_view text)
{
    return foundIn(text, kSimplified);
}

std::string EditionCharacters::traditionalOnlyIn(std::string_view text)
{
    return foundIn(text, kTraditional);
}

std::string EditionCharacters::foreignIn(std::string_view edition, std::string_view text)
{
    return edition == "zh_tw" ? simplifiedOnlyIn(text) : traditionalOnlyIn(text);
}

} // namespace tessaly::test
