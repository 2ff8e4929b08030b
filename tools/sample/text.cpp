/*
 * Generates sample Japanese names, addresses and similar text in three parallel forms: CP932
 * full-width text, a half-width katakana reading, and a Latin romanization. The NameMaker
 * singleton converts the static UTF-8 tables to CP932 once, at construction. After that, each
 * const generator picks entries with a caller-supplied Rng and concatenates them. The free helpers
 * do the encoding work: Cp converts UTF-8 while splicing in raw two-byte codes written as {XXXX},
 * and FitBytes and CharCount walk CP932 byte strings so that truncation never splits a two-byte
 * character.
 */
#include "tools/sample/text.h"

#include <algorithm>
#include <cctype>

#include "platform/formats/cp932.h"

namespace meridax::sample {
namespace {

// True for bytes that begin a two-byte CP932 character; every other byte, including half-width
// katakana, counts as a one-byte character in FitBytes and CharCount.
bool IsLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Converts one hex digit to its value, upper-casing letters first so 'e' and 'E' both give 14; Cp
// only passes it the four characters after a brace.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

// Full-width katakana, half-width reading, Latin letters.
constexpr const char* kSyllables[][3] = {
    {"ア", "ｱ", "a"},   {"イ", "ｲ", "i"},   {"ウ", "ｳ", "u"},   {"エ", "ｴ", "e"},
    {"オ", "ｵ", "o"},   {"カ", "ｶ", "ka"},  {"キ", "ｷ", "ki"},  {"ク", "ｸ", "ku"},
    {"ケ", "ｹ", "ke"},  {"コ", "ｺ", "ko"},  {"サ", "ｻ", "sa"},  {"シ", "ｼ", "shi"},
    {"ス", "ｽ", "su"},  {"セ", "ｾ", "se"},  {"ソ", "ｿ", "so"},  {"タ", "ﾀ", "ta"},
    {"チ", "ﾁ", "chi"}, {"ツ", "ﾂ", "tsu"}, {"テ", "ﾃ", "te"},  {"ト", "ﾄ", "to"},
    {"ナ", "ﾅ", "na"},  {"ニ", "ﾆ", "ni"},  {"ネ", "ﾈ", "ne"},  {"ノ", "ﾉ", "no"},
    {"ハ", "ﾊ", "ha"},  {"ヒ", "ﾋ", "hi"},  {"フ", "ﾌ", "fu"},  {"ヘ", "ﾍ", "he"},
    {"ホ", "ﾎ", "ho"},  {"マ", "ﾏ", "ma"},  {"ミ", "ﾐ", "mi"},  {"ム", "ﾑ", "mu"},
    {"メ", "ﾒ", "me"},  {"モ", "ﾓ", "mo"},  {"ヤ", "ﾔ", "ya"},  {"ユ", "ﾕ", "yu"},
    {"ヨ", "ﾖ", "yo"},  {"ラ", "ﾗ", "ra"},  {"リ", "ﾘ", "ri"},  {"ル", "ﾙ", "ru"},
    {"レ", "ﾚ", "re"},  {"ロ", "ﾛ", "ro"},  {"ワ", "ﾜ", "wa"},  {"ン", "ﾝ", "n"},
    {"ガ", "ｶﾞ", "ga"}, {"ギ", "ｷﾞ", "gi"}, {"グ", "ｸﾞ", "gu"}, {"ゲ", "ｹﾞ", "ge"},
    {"ゴ", "ｺﾞ", "go"}, {"ザ", "ｻﾞ", "za"}, {"ジ", "ｼﾞ", "ji"}, {"ズ", "ｽﾞ", "zu"},
    {"ゼ", "ｾﾞ", "ze"}, {"ゾ", "ｿﾞ", "zo"}, {"ダ", "ﾀﾞ", "da"}, {"デ", "ﾃﾞ", "de"},
    {"ド", "ﾄﾞ", "do"}, {"バ", "ﾊﾞ", "ba"}, {"ビ", "ﾋﾞ", "bi"}, {"ブ", "ﾌﾞ", "bu"},
    {"ベ", "ﾍﾞ", "be"}, {"ボ", "ﾎﾞ", "bo"}, {"パ", "ﾊﾟ", "pa"}, {"ピ", "ﾋﾟ", "pi"},
    {"プ", "ﾌﾟ", "pu"}, {"ペ", "ﾍﾟ", "pe"}, {"ポ", "ﾎﾟ", "po"}, {"ヴ", "ｳﾞ", "vu"},
};

// Family names, with the extension codes real registers carry (IBM and NEC forms).
constexpr const char* kFamilies[][3] = {
    {"佐藤", "ｻﾄｳ", "Sato"},
    {"鈴木", "ｽｽﾞｷ", "Suzuki"},
    {"高橋", "ﾀｶﾊｼ", "Takahashi"},
    {"髙橋", "ﾀｶﾊｼ", "Takahashi"},
    {"{EEE0}木", "ﾀｶｷﾞ", "Takagi"},
    {"田中", "ﾀﾅｶ", "Tanaka"},
    {"渡辺", "ﾜﾀﾅﾍﾞ", "Watanabe"},
    {"伊藤", "ｲﾄｳ", "Ito"},
    {"山本", "ﾔﾏﾓﾄ", "Yamamoto"},
    {"中村", "ﾅｶﾑﾗ", "Nakamura"},
    {"小林", "ｺﾊﾞﾔｼ", "Kobayashi"},
    {"加藤", "ｶﾄｳ", "Kato"},
    {"吉田", "ﾖｼﾀﾞ", "Yoshida"},
    {"山田", "ﾔﾏﾀﾞ", "Yamada"},
    {"佐々木", "ｻｻｷ", "Sasaki"},
    {"山口", "ﾔﾏｸﾞﾁ", "Yamaguchi"},
    {"松本", "ﾏﾂﾓﾄ", "Matsumoto"},
    {"井上", "ｲﾉｳｴ", "Inoue"},
    {"木村", "ｷﾑﾗ", "Kimura"},
    {"林", "ﾊﾔｼ", "Hayashi"},
    {"清水", "ｼﾐｽﾞ", "Shimizu"},
    {"山﨑", "ﾔﾏｻﾞｷ", "Yamazaki"},
    {"宮{ED95}", "ﾐﾔｻﾞｷ", "Miyazaki"},
    {"森", "ﾓﾘ", "Mori"},
    {"池田", "ｲｹﾀﾞ", "Ikeda"},
    {"橋本", "ﾊｼﾓﾄ", "Hashimoto"},
    {"阿部", "ｱﾍﾞ", "Abe"},
    {"石川", "ｲｼｶﾜ", "Ishikawa"},
    {"前田", "ﾏｴﾀﾞ", "Maeda"},
    {"藤田", "ﾌｼﾞﾀ", "Fujita"},
    {"長谷川", "ﾊｾｶﾞﾜ", "Hasegawa"},
    {"村上", "ﾑﾗｶﾐ", "Murakami"},
    {"近藤", "ｺﾝﾄﾞｳ", "Kondo"},
    {"坂本", "ｻｶﾓﾄ", "Sakamoto"},
    {"遠藤", "ｴﾝﾄﾞｳ", "Endo"},
    {"青木", "ｱｵｷ", "Aoki"},
    {"藤井", "ﾌｼﾞｲ", "Fujii"},
    {"西村", "ﾆｼﾑﾗ", "Nishimura"},
    {"福田", "ﾌｸﾀﾞ", "Fukuda"},
    {"三浦", "ﾐｳﾗ", "Miura"},
    {"岡本", "ｵｶﾓﾄ", "Okamoto"},
    {"松田", "ﾏﾂﾀﾞ", "Matsuda"},
    {"中川", "ﾅｶｶﾞﾜ", "Nakagawa"},
    {"原田", "ﾊﾗﾀﾞ", "Harada"},
    {"小野", "ｵﾉ", "Ono"},
    {"竹内", "ﾀｹｳﾁ", "Takeuchi"},
    {"金子", "ｶﾈｺ", "Kaneko"},
    {"和田", "ﾜﾀﾞ", "Wada"},
    {"中山", "ﾅｶﾔﾏ", "Nakayama"},
    {"柴田", "ｼﾊﾞﾀ", "Shibata"},
    {"横山", "ﾖｺﾔﾏ", "Yokoyama"},
    {"宮本", "ﾐﾔﾓﾄ", "Miyamoto"},
    {"安藤", "ｱﾝﾄﾞｳ", "Ando"},
    {"丸山", "ﾏﾙﾔﾏ", "Maruyama"},
    {"菅原", "ｽｶﾞﾜﾗ", "Sugawara"},
    {"武田", "ﾀｹﾀﾞ", "Takeda"},
    {"德永", "ﾄｸﾅｶﾞ", "Tokunaga"},
    {"{ED9E}田", "ﾄｸﾀﾞ", "Tokuda"},
    {"國分", "ｺｸﾌﾞﾝ", "Kokubun"},
    {"柄本", "ﾂｶﾓﾄ", "Tsukamoto"},
    {"鮫島", "ｻﾒｼﾞﾏ", "Samejima"},
    {"蛯名", "ｴﾋﾞﾅ", "Ebina"},
    {"勝浦", "ｶﾂｳﾗ", "Katsuura"},
    {"秋山", "ｱｷﾔﾏ", "Akiyama"},
};

// Given names use the same three-column layout as the other word tables: text for CP932,
// half-width reading, then romanization.
constexpr const char* kGivens[][3] = {
    {"太郎", "ﾀﾛｳ", "Taro"},
    {"一郎", "ｲﾁﾛｳ", "Ichiro"},
    {"健太", "ｹﾝﾀ", "Kenta"},
    {"翔太", "ｼｮｳﾀ", "Shota"},
    {"大輔", "ﾀﾞｲｽｹ", "Daisuke"},
    {"拓也", "ﾀｸﾔ", "Takuya"},
    {"誠", "ﾏｺﾄ", "Makoto"},
    {"豊", "ﾕﾀｶ", "Yutaka"},
    {"勝", "ﾏｻﾙ", "Masaru"},
    {"隆", "ﾀｶｼ", "Takashi"},
    {"浩二", "ｺｳｼﾞ", "Koji"},
    {"裕介", "ﾕｳｽｹ", "Yusuke"},
    {"優", "ﾕｳ", "Yu"},
    {"亮", "ﾘｮｳ", "Ryo"},
    {"雄一", "ﾕｳｲﾁ", "Yuichi"},
    {"典弘", "ﾉﾘﾋﾛ", "Norihiro"},
    {"幸四郎", "ｺｳｼﾛｳ", "Koshiro"},
    {"美香", "ﾐｶ", "Mika"},
    {"奈々", "ﾅﾅ", "Nana"},
    {"恵", "ﾒｸﾞﾐ", "Megumi"},
    {"修", "ｵｻﾑ", "Osamu"},
    {"正和", "ﾏｻｶｽﾞ", "Masakazu"},
    {"英昭", "ﾋﾃﾞｱｷ", "Hideaki"},
    {"康太", "ｺｳﾀ", "Kota"},
    {"和生", "ｶｽﾞｵ", "Kazuo"},
    {"茂", "ｼｹﾞﾙ", "Shigeru"},
    {"博", "ﾋﾛｼ", "Hiroshi"},
    {"秀樹", "ﾋﾃﾞｷ", "Hideki"},
    {"菜七子", "ﾅﾅｺ", "Nanako"},
    {"瑠星", "ﾘｭｳｾｲ", "Ryusei"},
    {"琇平", "ｼｭｳﾍｲ", "Shuhei"},
    {"祐一", "ﾕｳｲﾁ", "Yuichi"},
    {"将雅", "ﾏｻﾏｻ", "Masamasa"},
    {"泰彦", "ﾔｽﾋｺ", "Yasuhiko"},
    {"弘和", "ﾋﾛｶｽﾞ", "Hirokazu"},
    {"美里", "ﾐｻﾄ", "Misato"},
};

// Words for farms, companies and races.
constexpr const char* kWords[][3] = {
    {"北星", "ﾎｸｾｲ", "Hokusei"},    {"白樺", "ｼﾗｶﾊﾞ", "Shirakaba"}, {"青葉", "ｱｵﾊﾞ", "Aoba"},
    {"朝日", "ｱｻﾋ", "Asahi"},       {"大地", "ﾀﾞｲﾁ", "Daichi"},     {"錦", "ﾆｼｷ", "Nishiki"},
    {"桜花", "ｵｳｶ", "Oka"},         {"紫苑", "ｼｵﾝ", "Shion"},       {"若駒", "ﾜｶｺﾞﾏ", "Wakagoma"},
    {"翠", "ﾐﾄﾞﾘ", "Midori"},       {"雅", "ﾐﾔﾋﾞ", "Miyabi"},       {"光", "ﾋｶﾘ", "Hikari"},
    {"富士", "ﾌｼﾞ", "Fuji"},        {"晴空", "ｾｲｸｳ", "Seiku"},      {"流星", "ﾘｭｳｾｲ", "Ryusei"},
    {"千歳", "ﾁﾄｾ", "Chitose"},     {"浜風", "ﾊﾏｶｾﾞ", "Hamakaze"},  {"松風", "ﾏﾂｶｾﾞ", "Matsukaze"},
    {"黒潮", "ｸﾛｼｵ", "Kuroshio"},   {"天馬", "ﾃﾝﾏ", "Tenma"},       {"銀河", "ｷﾞﾝｶﾞ", "Ginga"},
    {"白馬", "ﾊｸﾊﾞ", "Hakuba"},     {"若葉", "ﾜｶﾊﾞ", "Wakaba"},     {"白梅", "ｼﾗｳﾒ", "Shiraume"},
    {"春雷", "ｼｭﾝﾗｲ", "Shunrai"},   {"秋風", "ｱｷｶｾﾞ", "Akikaze"},   {"初霜", "ﾊﾂｼﾓ", "Hatsushimo"},
    {"霜月", "ｼﾓﾂｷ", "Shimotsuki"}, {"睦月", "ﾑﾂｷ", "Mutsuki"},     {"如月", "ｷｻﾗｷﾞ", "Kisaragi"},
    {"弥生", "ﾔﾖｲ", "Yayoi"},       {"卯月", "ｳﾂﾞｷ", "Uzuki"},      {"文月", "ﾌﾐﾂﾞｷ", "Fumizuki"},
    {"北斗", "ﾎｸﾄ", "Hokuto"},      {"銀嶺", "ｷﾞﾝﾚｲ", "Ginrei"},    {"朱雀", "ｽｻﾞｸ", "Suzaku"},
    {"玄武", "ｹﾞﾝﾌﾞ", "Genbu"},     {"鳳凰", "ﾎｳｵｳ", "Hoo"},        {"麒麟", "ｷﾘﾝ", "Kirin"},
    {"瑞穂", "ﾐｽﾞﾎ", "Mizuho"},     {"岬", "ﾐｻｷ", "Misaki"},        {"桔梗", "ｷｷｮｳ", "Kikyo"},
};

// The Latin column begins with a space so Race can join word and suffix directly, e.g. "Aoba" + "
// Cup" gives "Aoba Cup".
constexpr const char* kRaceSuffixes[][3] = {
    {"ステークス", "ｽﾃｰｸｽ", " Stakes"}, {"特別", "ﾄｸﾍﾞﾂ", " Tokubetsu"}, {"賞", "ｼｮｳ", " Sho"},
    {"カップ", "ｶｯﾌﾟ", " Cup"},         {"記念", "ｷﾈﾝ", " Kinen"},       {"杯", "ﾊｲ", " Hai"},
};
// Race picks from these instead of the flat-race suffixes when its jump flag is set.
constexpr const char* kJumpSuffixes[][3] = {
    {"ジャンプステークス", "ｼﾞｬﾝﾌﾟｽﾃｰｸｽ", " Jump Stakes"},
    {"障害特別", "ｼｮｳｶﾞｲﾄｸﾍﾞﾂ", " Hurdle"},
    {"大障害", "ﾀﾞｲｼｮｳｶﾞｲ", " Grand Jump"},
};
constexpr const char* kCompanySuffixes[][3] = {
    {"ホールディングス", "ﾎｰﾙﾃﾞｨﾝｸﾞｽ", " Holdings"},
    {"レーシング", "ﾚｰｼﾝｸﾞ", " Racing"},
    {"ファーム", "ﾌｧｰﾑ", " Farm"},
    {"サラブレッドクラブ", "ｻﾗﾌﾞﾚｯﾄﾞｸﾗﾌﾞ", " Thoroughbred Club"},
    {"商事", "ｼｮｳｼﾞ", " Shoji"},
    {"ターフ", "ﾀｰﾌ", " Turf"},
};

// MarketName indexes only the first seven entries (k % 7) and drops their last character.
constexpr const char* kPlaces[] = {
    "日高町", "新冠町",   "浦河町", "新ひだか町", "様似町", "えりも町", "むかわ町",
    "平取町", "千歳市",   "安平町", "洞爺湖町",   "伊達市", "白老町",   "苫小牧市",
    "登別市", "鹿児島県", "青森県", "岩手県",     "宮崎県", "熊本県",   "茨城県",
};
// Shared by Birthplace when abroad is true and by Country.
constexpr const char* kCountries[] = {
    "アメリカ",         "イギリス", "アイルランド", "フランス",     "オーストラリア",
    "ニュージーランド", "ドイツ",   "カナダ",       "アルゼンチン", "南アフリカ",
};
constexpr const char* kPrefectures[] = {
    "北海道沙流郡日高町", "北海道新冠郡新冠町", "北海道浦河郡浦河町", "北海道日高郡新ひだか町",
    "北海道勇払郡安平町", "北海道千歳市",       "東京都港区",         "大阪府大阪市北区",
    "愛知県名古屋市中区", "福岡県福岡市博多区", "鹿児島県曽於市",     "茨城県稲敷郡美浦村",
    "滋賀県栗東市",       "兵庫県神戸市中央区",
};
constexpr const char* kColours[] = {
    "赤", "青", "黄", "緑", "紫", "白", "黒", "桃", "水色", "茶", "海老", "薄紫", "緑",
};
constexpr const char* kPatterns[] = {
    "襷", "一本輪", "縦縞", "山形一本輪", "星散らし", "菱山形", "玉霰", "元禄", "帯", "二本輪",
};
// MarketOrganizer cycles through these five entries by k.
constexpr const char* kOrganizers[] = {
    "日高軽種馬生産振興会", "北海道サラブレッド市場協会", "九州軽種馬協会",
    "東日本軽種馬協議会",   "胆振軽種馬農業協同組合",
};
// Order is fixed by MarketName: sale age 0 uses entry 0, age 2 uses entry 4, and every other age
// uses entries 1 to 3.
constexpr const char* kMarketKinds[] = {
    "当歳市場", "セレクションセール", "サマーセール", "オータムセール", "トレーニングセール",
};

}  // namespace

// Converts in pieces: each run before a '{' goes through Utf8ToCp932, then the four hex digits
// after the brace become two raw bytes, high byte first, so "{ABCD}" emits 0xAB then 0xCD. Each
// '{' must be followed by four hex digits and one closing character; a string with no brace is
// converted whole.
std::string Cp(std::string_view utf8) {
  std::string out;
  std::size_t start = 0;
  while (start < utf8.size()) {
    const std::size_t brace = utf8.find('{', start);
    const std::size_t end = brace == std::string_view::npos ? utf8.size() : brace;
    out += Utf8ToCp932(utf8.substr(start, end - start));
    if (brace == std::string_view::npos) break;
    const std::string_view code = utf8.substr(brace + 1, 4);
    out += static_cast<char>(Hex(code[0]) * 16 + Hex(code[1]));
    out += static_cast<char>(Hex(code[2]) * 16 + Hex(code[3]));
    // Skips the brace, four digits and closing brace: 1 + 4 + 1 = 6 bytes.
    start = brace + 6;
  }
  return out;
}

// Returns the longest prefix that fits in width bytes without cutting a two-byte character.
// Example: "ab" followed by one full-width character, width 3: i goes 0, 1, 2, then the next step
// would reach 4 > 3, so the result is "ab". A width of 0 gives an empty string.
std::string FitBytes(std::string_view cp932, std::size_t width) {
  std::size_t i = 0;
  while (i < cp932.size()) {
    const std::size_t step = IsLead(static_cast<unsigned char>(cp932[i])) ? 2 : 1;
    if (i + step > width) break;
    i += step;
  }
  // If the string ends in a lone lead byte, i can step one past the size; min keeps substr inside
  // the string.
  return std::string(cp932.substr(0, std::min(i, cp932.size())));
}

// Counts characters rather than bytes: two full-width plus three half-width characters are 7 bytes
// but count as 5.
std::size_t CharCount(std::string_view cp932) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < cp932.size(); ++n) {
    i += IsLead(static_cast<unsigned char>(cp932[i])) ? 2 : 1;
  }
  return n;
}

// A function-local static, built on the first call and shared by all later callers, so the table
// conversions run once.
const NameMaker& NameMaker::Get() {
  static const NameMaker maker;
  return maker;
}

// Converts every table to CP932 up front. The long mark has an empty Latin form, so it adds
// nothing to romanized names. Names are joined with a full-width blank in text and a half-width
// blank in kana; Farm splits an owner's family name on these separators.
NameMaker::NameMaker() {
  for (const auto& s : kSyllables) syllables_.push_back({Cp(s[0]), Cp(s[1]), s[2]});
  longMark_ = {Cp("ー"), Cp("ｰ"), ""};
  auto words = [](const auto& table, std::vector<Word>& out) {
    for (const auto& w : table) out.push_back({Cp(w[0]), Cp(w[1]), w[2]});
  };
  words(kFamilies, families_);
  words(kGivens, givens_);
  words(kWords, words_);
  words(kRaceSuffixes, raceSuffixes_);
  words(kJumpSuffixes, jumpSuffixes_);
  words(kCompanySuffixes, companySuffixes_);
  for (const char* p : kPlaces) places_.push_back(Cp(p));
  for (const char* p : kCountries) countries_.push_back(Cp(p));
  for (const char* p : kPrefectures) prefectures_.push_back(Cp(p));
  for (const char* p : kColours) colours_.push_back(Cp(p));
  for (const char* p : kPatterns) patterns_.push_back(Cp(p));
  for (const char* p : kOrganizers) organizers_.push_back(Cp(p));
  for (const char* p : kMarketKinds) marketKinds_.push_back(Cp(p));
  fullBlank_ = Cp("　");
  halfBlank_ = " ";
  dot_ = Cp("・");
  halfDot_ = Cp("･");
}

// Builds count positions, each a random syllable or a long mark, and appends the same position to
// text, kana and latin together. A mark is added with chance 0.12 only after a syllable, never at
// the last position, and never after a romanization ending in 'n'. So a mark never opens a name,
// ends it, or follows another mark. A count of 0 returns an empty Name.
Name NameMaker::Syllables(Rng& rng, int count) const {
  Name n;
  bool lastWasMark = true;  // no long mark first
  for (int i = 0; i < count; ++i) {
    if (!lastWasMark && i + 1 < count && n.latin.back() != 'n' && rng.Chance(0.12)) {
      n.text += longMark_.full;
      n.kana += longMark_.half;
      lastWasMark = true;
      continue;
    }
    const Syllable* s = &rng.Pick(syllables_);
    // Swaps a leading ン for the first table entry, ア, which makes ア slightly more likely as a
    // first syllable.
    if (i == 0 && s->latin == "n") s = &syllables_[0];  // no name starts with ン
    n.text += s->full;
    n.kana += s->half;
    std::string latin = s->latin;
    // Position 0 is always a syllable because lastWasMark starts true, so only the first letter of
    // the whole romanization is capitalized.
    if (i == 0) latin[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(latin[0])));
    n.latin += latin;
    lastWasMark = false;
  }
  return n;
}

// The position count comes from rng.Range between 2 and maxChars, with maxChars below 2 raised to
// 2. Each position is one full-width character in text, so the count equals CharCount of text,
// while voiced syllables take two half-width kana.
Name NameMaker::Horse(Rng& rng, int maxChars) const {
  return Syllables(rng, rng.Range(2, std::max(2, maxChars)));
}

// Gives exactly chars positions, long marks included.
Name NameMaker::HorseOfLength(Rng& rng, int chars) const {
  return Syllables(rng, chars);
}

// The Latin form is given name first. The short name keeps the family name plus the first
// full-width character of the given name, capped at 8 bytes (4 full-width characters). For
// example, 長谷川 plus 幸 fills exactly 8 bytes.
PersonName NameMaker::Person(Rng& rng) const {
  const Word& f = rng.Pick(families_);
  const Word& g = rng.Pick(givens_);
  PersonName p;
  p.full.text = f.text + fullBlank_ + g.text;
  p.full.kana = f.kana + halfBlank_ + g.kana;
  p.full.latin = g.latin + " " + f.latin;
  // Short names are the family name and the first character of the given name.
  p.shortName = FitBytes(f.text + FitBytes(g.text, 2), 8);
  return p;
}

// One of the total positions is the dot; the given part gets max(2, (total - 1) / 2) and the
// surname the rest. Total 9 gives 4 + dot + 4; total 5 gives 2 + dot + 2. "Ｆ．" uses 4 of the 8
// short-name bytes, leaving room for at most two surname characters.
PersonName NameMaker::Foreign(Rng& rng, int chars, bool fill) const {
  const int total = fill ? chars : rng.Range(5, chars);
  const int given = std::max(2, (total - 1) / 2);
  const Name a = Syllables(rng, given);
  const Name b = Syllables(rng, total - 1 - given);
  PersonName p;
  p.full.text = a.text + dot_ + b.text;
  p.full.kana = a.kana + halfDot_ + b.kana;
  p.full.latin = a.latin + " " + b.latin;
  p.shortName = FitBytes(Cp("Ｆ．") + b.text, 8);
  return p;
}

// Half the time the farm is named after the owner: the text is cut at the full-width blank, the
// kana at the first space, and the Latin taken after the first space, since Person puts the family
// name last there. Otherwise a word is combined with ファーム. withForm may be null; when it is not,
// it receives the name, prefixed with a company form if corporate is true.
Name NameMaker::Farm(Rng& rng, const PersonName& owner, bool corporate,
                     std::string* withForm) const {
  Name n;
  if (rng.Chance(0.5)) {
    const std::string family = owner.full.text.substr(0, owner.full.text.find(fullBlank_));
    const std::string kana = owner.full.kana.substr(0, owner.full.kana.find(' '));
    const std::string latin = owner.full.latin.substr(owner.full.latin.find(' ') + 1);
    n = {family + Cp("牧場"), kana + Cp("ﾎﾞｸｼﾞｮｳ"), latin + " Bokujo"};
  } else {
    const Word& w = rng.Pick(words_);
    n = {w.text + Cp("ファーム"), w.kana + Cp("ﾌｧｰﾑ"), w.latin + " Farm"};
  }
  if (withForm) {
    // The circled forms are extension characters of the code page.
    static const char* const kForms[] = {"㈲", "㈱", "有限会社", "株式会社"};
    *withForm = corporate ? Cp(kForms[rng.Below(4)]) + n.text : n.text;
  }
  return n;
}

// withForm, if not null, gets either the circled abbreviation or the spelled-out company form with
// equal chance, followed by the name.
Name NameMaker::Company(Rng& rng, std::string* withForm) const {
  const Word& w = rng.Pick(words_);
  const Word& s = rng.Pick(companySuffixes_);
  Name n{w.text + s.text, w.kana + s.kana, w.latin + s.latin};
  if (withForm) *withForm = (rng.Chance(0.5) ? Cp("㈱") : Cp("株式会社")) + n.text;
  return n;
}

Name NameMaker::Race(Rng& rng, bool jump) const {
  const Word& w = rng.Pick(words_);
  const Word& s = jump ? rng.Pick(jumpSuffixes_) : rng.Pick(raceSuffixes_);
  return {w.text + s.text, w.kana + s.kana, w.latin + s.latin};
}

std::string NameMaker::Birthplace(Rng& rng, bool abroad) const {
  return abroad ? rng.Pick(countries_) : rng.Pick(places_);
}

std::string NameMaker::Country(Rng& rng) const {
  return rng.Pick(countries_);
}

// Cut to 20 bytes, which is 10 full-width characters: 北海道日高郡新ひだか町 has 11 characters (22 bytes) and
// loses its final 町.
std::string NameMaker::Address(Rng& rng) const {
  return FitBytes(rng.Pick(prefectures_), 20);
}

// Colour, comma, then colour plus pattern for the body; with chance 0.7 a sleeve part follows. The
// whole is cut to 60 bytes, or 30 full-width characters.
std::string NameMaker::Silks(Rng& rng) const {
  std::string s = rng.Pick(colours_) + Cp("，") + rng.Pick(colours_) + rng.Pick(patterns_);
  if (rng.Chance(0.7)) s += Cp("，袖") + rng.Pick(colours_) + rng.Pick(patterns_);
  return FitBytes(s, 60);
}

// A negative k wraps to a large unsigned value, but the modulo still yields an index within
// organizers_.
std::string NameMaker::MarketOrganizer(int k) const {
  return organizers_[static_cast<std::size_t>(k) % organizers_.size()];
}

// The region drops its last two bytes, one full-width character such as 町 or 市. With k = 0 and
// saleAge 0, kind is 0 and 日高町 becomes 日高当歳市場. With k = 4 and saleAge 1, kind is 1 + 4 % 3 = 2,
// giving 様似サマーセール.
std::string NameMaker::MarketName(int k, int saleAge) const {
  const std::size_t kind = saleAge == 0   ? 0
                           : saleAge == 2 ? 4
                                          : 1 + static_cast<std::size_t>(k) % 3;
  const std::string region = places_[static_cast<std::size_t>(k) % 7];
  return FitBytes(region.substr(0, region.size() - 2) + marketKinds_[kind], 80);
}

}  // namespace meridax::sample
