// The message of each sign, written once, in UTF-8, as gbk_and_utf8<"...">: the
// compiler derives its GBK form (console/text.h). sign_table.cpp orders them as
// ZodiacSign. Each message is whole as stored: the frame 星座：<name>，性格： and
// the paragraph. The Taurus frame carries two ASCII spaces, after its name and after
// its colon; they are part of the text.
#pragma once

#include "console/text.h"

namespace zodiac::texts {

inline constexpr Text aries_message = gbk_and_utf8<
    "星座：白羊座，性格：自信满满，意志坚强，认定的事就很难回头，固执时谁也劝不动；从不坐等机会上门，而是主动出击、把握时机，再大的困难也吓不倒。有时难免冲动，关键时刻却能保持冷静。好胜心强，待人热情，永远怀着一颗年轻的心。">;
inline constexpr Text taurus_message = gbk_and_utf8<
    "星座：金牛座 ，性格： 慢条斯理、按部就班的星座。做事不急不躁，属于大器晚成型，恋爱也来得较晚；但为人极其稳重，一旦认定目标，就一定能成功。">;
inline constexpr Text gemini_message = gbk_and_utf8<
    "星座：双子座，性格：像风一样捉摸不定的星座。天生的双重性格，让自己疲惫，也让身边的人难以招架；若肯在事业和爱情上多用点心，本来可以大有成就，可惜实在太聪明了。">;
inline constexpr Text cancer_message = gbk_and_utf8<
    "星座：巨蟹座，性格：渴望被爱与安全感的星座。内心敏感多疑，总是觉得缺乏安全感；对所爱的人却充满母性的温柔，甘愿无私付出，把自己最好的一切都献给对方。">;
inline constexpr Text leo_message = gbk_and_utf8<
    "星座：狮子座，性格：爱排场、讲气派、好面子的星座。喜欢热闹，像森林之王一样享受众星拱月，最怕孤单寂寞；精力充沛，不拘小节，对朋友忠诚，人缘非常好。">;
inline constexpr Text virgo_message = gbk_and_utf8<
    "星座：处女座，性格：凡事挑剔、追求完美的星座。常常对自己缺乏自信，遇事容易自责，心情因此时好时坏；但韧性十足，跌倒了总能很快重新爬起来，绝不会就此一蹶不振。">;
inline constexpr Text libra_message = gbk_and_utf8<
    "星座：天秤座，性格：爱美而又害怕空虚的星座。是天生的外交家，在形形色色的人群中都能周旋自如。可惜总想讨好身边的每一个人，结果常常把自己弄得疲惫不堪，可要小心神经衰弱。">;
inline constexpr Text scorpio_message = gbk_and_utf8<
    "星座：天蝎座，性格：神秘莫测、让人难以看透的星座。不是全心全意地奉献，就是彻底毁灭；爱情里非黑即白，不留灰色地带。人生目标清楚明确，一旦认定便全力以赴、勇往直前。">;
inline constexpr Text sagittarius_message = gbk_and_utf8<
    "星座：射手座，性格：向往自由、浪漫又善变的星座。最讨厌被束缚，总在追寻爱情的路上四处漂泊；天真无邪，却常在不知不觉中伤害了别人。爱上射手座的人啊，就随它去吧！">;
inline constexpr Text capricorn_message = gbk_and_utf8<
    "星座：摩羯座，性格：严谨刻板、沉稳成熟的星座。外表看来有些枯燥乏味，却从来不耍花招、不玩手段；而正是这份难得的踏实，让它在事业和爱情上都能赢得最后的胜利！">;
inline constexpr Text aquarius_message = gbk_and_utf8<
    "星座：水瓶座，性格：思想前卫、理智而又自尊的星座。和射手座一样不喜欢受到约束，爱得博大而宽广，但比射手座更注重精神上的成长；对灵感的反应格外灵敏。">;
inline constexpr Text pisces_message = gbk_and_utf8<
    "星座：双鱼座，性格：敏感忧郁、爱幻想的星座。生性浪漫多情，情绪总是随着爱情起落而波动，时而快乐，时而忧伤；温柔体贴，乐于为所爱的人付出，从不轻易伤害别人。">;

}  // namespace zodiac::texts
