// The commentator's line tables: plain data, imported by the commentary and by the voice-pack
// generator. A line's index in its pool is part of its identity: its clips and its native-script
// text are keyed by language, event and index.

// The commentary languages, in the settings button's order, and their button names.
export { COMM_ORDER, COMM_NAME } from '../core/settings.js';

/** Events whose lines always get through the rate limit. */
export const PRIORITY = ['start', 'end', 'best', 'bull', 'gold'];

/** Per language: the label above the line, the device-speech language code, one pool per event. */
export const COMM = {
  hindi: {
    who: "LIVE · Hindi commentary",
    voice: 'hi',
    start: [
      "Oye hoye! Maidan saj gaya, ab hoga dhamaka!",
      "Chalo bhai, aaj iski baand bajani hai!",
      "Maar isko! Chhodna nahi!",
    ],
    hit: [
      "Oh lag gaya re, lag gaya!",
      "Adbhut nishana!",
      "Oh teri! Ye kya maar diya!",
      "Dhishkiyaaon! Seedha nishane pe!",
      "Teri baand baja di!",
      "Balle balle! Kya maara hai!",
    ],
    bull: [
      "Oh teri! Bilkul beech mein! Adbhut!",
      "Bullseye! Ab to iski baand baj gayi!",
      "Arre waah! Arjun bhi sharma jaye!",
    ],
    miss: [
      "Oh, bas zara sa chhoot gaya!",
      "Kahin pe nigahein, kahin pe nishana!",
      "Arre bhai, chashma pehen ke maar!",
      "Nishana tha Delhi, pahunch gaya Mumbai!",
      "Oh teri! Hawa se dosti kar li!",
    ],
    streak: [
      "{n} lagataar! Maar isko, chhodna nahi!",
      "{n} lagataar! Teri baand baja dunga!",
      "Lagataar {n}! Aag laga di, aag!",
    ],
    comboLost: [
      "Oh teri! Lay toot gayi!",
      "Gaadi patri se utar gayi!",
    ],
    balloon: [
      "Phat gaya gubbara! {s} second muft!",
      "Dhamaka! {s} second bonus!",
    ],
    gold: [
      "Sone ka gubbara! Lottery lag gayi!",
      "Golden gubbara! Aaj to kismat chamak gayi!",
    ],
    level: [
      "Level {n}! Ab ye bhaagega, pakad ke dikha!",
      "Level {n}! Target ko bhi pasina aa gaya!",
    ],
    last10: [
      "Das second bache! Jaldi maar, jaldi!",
      "Aakhri das second! Ab nahi to kabhi nahi!",
    ],
    end: [
      "Khel khatam, paisa hazam! {s} points!",
      "Samay samapt! Kya dhamaal macha diya, {s} points!",
    ],
    best: [
      "Naya record! Oh teri, kamaal kar diya! {s} points!",
      "Personal best! Aaj to party banti hai!",
    ],
  },
  punjabi: {
    who: "LIVE · Punjabi commentary",
    voice: 'pa',
    start: [
      "Oye hoye! Ajj taan dhamaal pauna ae!",
      "Chal sher, maar isnu! Chhaddna nahi!",
      "Main tenu chaddanga nahi! Shuru karo ji!",
    ],
    hit: [
      "Balle balle! Shava shava!",
      "Oh lag gaya re, lag gaya!",
      "Oye hoye, ki nishana ae! Kamaal!",
      "Chak de phatte! Seedha nishane te!",
      "Teri band vaja ditti!",
      "Adbhut nishana ji! Shava!",
    ],
    bull: [
      "Shava shava! Ekdam vichkar!",
      "Balle balle! Saara pind nach peya!",
      "Oh teri! Adbhut nishana ji!",
    ],
    miss: [
      "Oh, bas zara jeha chhut gaya!",
      "Kitte te nigahan, kitte te nishana!",
      "Oye, ainak laa ke maar!",
      "Oh teri! Eh shot taan Canada chala gaya!",
    ],
    streak: [
      "{n} lagataar! Maar isnu, chhaddna nahi!",
      "{n} lagataar! Teri band vaja dyanga!",
      "Lagataar {n}! Agg laa ditti, agg!",
    ],
    comboLost: [
      "Oh teri! Lay tutt gayi!",
      "Gaddi line ton laih gayi!",
    ],
    balloon: [
      "Gubbara phatt gaya! {s} second muft!",
      "Thaah! {s} second bonus!",
    ],
    gold: [
      "Sone da gubbara! Lottery lagg gayi!",
      "Golden gubbara! Shava shava!",
    ],
    level: [
      "Level {n}! Hun eh bhajju, pharh ke dikha!",
      "Level {n}! Target nu vi trehli aa gayi!",
    ],
    last10: [
      "Das second reh gaye! Chheti maar, chheti!",
      "Aakhri das second! Hun nahi taan kade nahi!",
    ],
    end: [
      "Khed khatam, paisa hazam! {s} points!",
      "Time khatam! Ki dhamaal paaya, {s} points!",
    ],
    best: [
      "Naya record! Balle balle, shava shava! {s} points!",
      "Personal best! Ajj taan party bandi ae!",
    ],
  },
  en: {
    who: "LIVE · Commentary",
    voice: 'en',
    start: [
      "Welcome everyone, and we are under way!",
      "The crowd is settled, here we go!",
    ],
    hit: [
      "What a shot! Right on target!",
      "Connects beautifully!",
      "That is a lovely hit!",
      "Another one lands!",
    ],
    bull: [
      "Dead centre! Absolutely magnificent!",
      "Bullseye! The crowd is on its feet!",
    ],
    miss: [
      "Oh, just wide!",
      "Inches away from that one!",
      "Sails past! Shake it off.",
    ],
    streak: [
      "{n} in a row! Unstoppable!",
      "That is {n} straight! What form!",
    ],
    comboLost: [
      "And the streak is over.",
      "Combo broken there.",
    ],
    balloon: [
      "Balloon popped, {s} extra seconds!",
      "Bonus time, {s} seconds!",
    ],
    gold: [
      "The golden balloon! {s} seconds!",
    ],
    level: [
      "Level {n}! The target is on the move!",
    ],
    last10: [
      "Ten seconds to go!",
      "Final ten seconds!",
    ],
    end: [
      "Time! What a performance, {s} points!",
      "That is the end of the round, {s} points!",
    ],
    best: [
      "A new personal best! {s} points!",
    ],
  },
};
