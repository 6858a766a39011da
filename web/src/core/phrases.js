// Every text that follows the display language: popups, banners, the target's lines, the
// round-start cry and the result card. Plain data, so tools (the voice-pack generator) and tests
// import it directly. The target's lines are keyed by their exact text in the voice pack: a line
// changed by one character loses its recorded clip.
import { S } from './state.js';

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

export const LINES = {
  en: {
    hit: ['Nice shot!', 'Tension, released.', 'Clean release.', 'Stress: left the chat.', 'Feel that? Good.'],
    big: [
      'Wow, that felt amazing!',
      'You did the right thing, let it out!',
      'You deserve this break!',
      'Stress is melting away!',
      'Pure relief!',
    ],
    streak: ['On fire!', 'Unstoppable!', 'Keep venting!'],
    miss: ['Breathe. Next one.', 'Shake it off.', 'Reset and throw.'],
    taunt: ['Missed me!', 'Nyah nyah!', 'Too slow!', 'Whoosh~', 'Hehe, nope!', 'Over here!'],
    ouch: ['Ow!', 'Hey!', 'Oof!', 'Not fair!', 'Okay, okay!', 'Ouch!'],
    bigouch: ['Right in the middle?!', 'I see stars...', 'Rude!!', 'Bullseye... ow.'],
    cry: ["Let's go!", 'Here it comes!', 'No mercy today!'],
    hello: ["Hi! Bet you can't hit me!", 'Come on then!'],
    helloPhoto: ['Bring it on!'],
    comboBroken: 'Combo broken',
    inRow: 'in a row',
    level: 'it moves!',
    milestone: 'Milestone',
    timeUp: 'Time is up',
    best: 'New personal best!',
    nice: 'Nice session',
    again: 'One more round',
    begin: 'Begin',
    tiers: [
      'Total release. Your shoulders just dropped.',
      'Real relief. Feel that?',
      'A good breath out.',
      'Shake it off, go again.',
    ],
    stats: (h, s, a) => `${plural(h, 'hit')} from ${plural(s, 'shot')} · ${a}% accuracy`,
  },
  desi: {
    hit: [
      'Shabaash!',
      'Balle balle!',
      'Wah ji wah!',
      'Kya baat hai!',
      'Ekdum jhakaas!',
      'Chak de!',
      'Vadiya!',
      'Seedha nishane pe!',
      'Oh lag gaya re, lag gaya!',
      'Adbhut nishana!',
      'Shava shava!',
    ],
    big: [
      'Main tenu chaddanga nahi!',
      'Chak de phatte!',
      'Dil khush ho gaya!',
      'Tension gayi tel lene!',
      'Oye hoye, kamaal!',
      'Seene ch thand pai gayi!',
      'Oh teri!',
      'Teri baand baja di!',
      'Balle balle, shava shava!',
    ],
    streak: [
      'Rukna nahi hai!',
      'Aag laga di!',
      'Ek aur, ek aur!',
      'Fire hai tu!',
      'Hun nahi rukna!',
      'Maar isko, chhodna nahi!',
      'Teri baand baja dunga!',
    ],
    miss: [
      'Koi gal nahi, phir se!',
      'Saans le, phir maar!',
      'Chill kar yaar.',
      'Agli baar pakka!',
      'Oh bas zara sa chhoot gaya!',
      'Kahin pe nigahein, kahin pe nishana!',
    ],
    taunt: [
      'Hahaha, gaya bahar!',
      'Oye, nishana kithe aa?',
      'Bas itna hi?',
      'Pakad ke dikha!',
      'Chal hatt!',
      'Aankhan khol ke maar!',
      'Tera nishana kachcha hai!',
      'Kya kar raha hai yaar?',
      'Oh teri, phir chook gaya!',
      'Kahin pe nigahein, kahin pe nishana!',
      'Chashma la de koi isko!',
    ],
    ouch: [
      'Haaye!',
      'Oye!',
      'Ui maa!',
      'Haaye rabba!',
      'Dheere yaar!',
      'Bas kar!',
      'Maaf kar de!',
      'Aah, mera sar!',
      'Oh teri!',
      'Lag gaya re!',
      'Haaye, baand baj gayi!',
    ],
    bigouch: [
      'Haaye rabba, seedha beech mein!',
      'Tare dikh gaye!',
      'Oye, eh ki kita?!',
      'Mummyyy!',
      'Kamaal kar ditta!',
    ],
    cry: [
      'Main tenu chaddanga nahi!',
      'Aaja mere sher!',
      'Hun dekh tamasha!',
      'Aaj nahi bachega!',
      'Teri baand baja dunga!',
      'Maar isko, chhodna nahi!',
    ],
    hello: ['Aaja! Maar ke dikha!', 'Oye, darr gaya ki?', 'Mainu koi nahi maar sakda!'],
    helloPhoto: ['Aaja! Maar ke dikha!', 'Himmat hai taan maar!'],
    comboBroken: 'Combo toot gaya!',
    inRow: 'lagataar',
    level: 'ab bhaagega!',
    milestone: 'Milestone',
    timeUp: 'Time khatam!',
    best: 'Naya record! Balle balle!',
    nice: 'Vadiya session!',
    again: 'Ik hor round!',
    begin: 'Shuru karo',
    tiers: [
      'Poora halka ho gaya. Shabaash sher!',
      'Dil halka ho gaya na?',
      'Thoda sukoon mila.',
      'Koi gal nahi, phir try kar!',
    ],
    stats: (h, s, a) => `${h} hit, ${s} shot · ${a}% nishana`,
  },
};

/** The entry of `key` in the current display language (a pool, a text, the tiers or the formatter). */
export function Lx(key) {
  return (LINES[S.lang] || LINES.desi)[key];
}

/** The result card's statistics line in the current display language; `a` is whole percent. */
export function stats(h, s, a) {
  return Lx('stats')(h, s, a);
}
