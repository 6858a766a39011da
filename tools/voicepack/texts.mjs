// What the voice pack says. NATIVE is written into the pack as MH_NATIVE: every commentary line in
// its own script (Devanagari, Gurmukhi, Latin), parallel to the pools of COMM, with the number and
// the clause around it left out, since a clip is fixed audio. TARGET_DESI spells the target's Desi
// lines in Devanagari so the Hindi voice pronounces them as Hindi; English target lines are spoken
// as written.

export const NATIVE = {
  hindi: {
    start: [
      'ओए होए! मैदान सज गया, अब होगा धमाका!',
      'चलो भाई, आज इसकी बैंड बजानी है!',
      'मार इसको! छोड़ना नहीं!',
    ],
    hit: [
      'ओह लग गया रे, लग गया!',
      'अद्भुत निशाना!',
      'ओ तेरी! ये क्या मार दिया!',
      'ढिशकियाऊँ! सीधा निशाने पे!',
      'तेरी बैंड बजा दी!',
      'बल्ले बल्ले! क्या मारा है!',
    ],
    bull: [
      'ओ तेरी! बिल्कुल बीच में! अद्भुत!',
      'बुल्सआई! अब तो इसकी बैंड बज गई!',
      'अरे वाह! अर्जुन भी शर्मा जाए!',
    ],
    miss: [
      'ओह, बस ज़रा सा छूट गया!',
      'कहीं पे निगाहें, कहीं पे निशाना!',
      'अरे भाई, चश्मा पहन के मार!',
      'निशाना था दिल्ली, पहुँच गया मुंबई!',
      'ओ तेरी! हवा से दोस्ती कर ली!',
    ],
    streak: ['मार इसको, छोड़ना नहीं!', 'तेरी बैंड बजा दूँगा!', 'आग लगा दी, आग!'],
    comboLost: ['ओ तेरी! लय टूट गई!', 'गाड़ी पटरी से उतर गई!'],
    balloon: ['फट गया गुब्बारा! सेकंड मुफ्त!', 'धमाका! सेकंड बोनस!'],
    gold: ['सोने का गुब्बारा! लॉटरी लग गई!', 'गोल्डन गुब्बारा! आज तो किस्मत चमक गई!'],
    level: ['अब ये भागेगा, पकड़ के दिखा!', 'टारगेट को भी पसीना आ गया!'],
    last10: ['दस सेकंड बचे! जल्दी मार, जल्दी!', 'आख़िरी दस सेकंड! अब नहीं तो कभी नहीं!'],
    end: ['खेल ख़तम, पैसा हज़म!', 'समय समाप्त! क्या धमाल मचा दिया!'],
    best: ['नया रिकॉर्ड! ओ तेरी, कमाल कर दिया!', 'पर्सनल बेस्ट! आज तो पार्टी बनती है!'],
  },
  punjabi: {
    start: [
      'ਓਏ ਹੋਏ! ਅੱਜ ਤਾਂ ਧਮਾਲ ਪਾਉਣਾ ਏ!',
      'ਚੱਲ ਸ਼ੇਰ, ਮਾਰ ਇਸਨੂੰ! ਛੱਡਣਾ ਨਹੀਂ!',
      'ਮੈਂ ਤੈਨੂੰ ਛੱਡਾਂਗਾ ਨਹੀਂ! ਸ਼ੁਰੂ ਕਰੋ ਜੀ!',
    ],
    hit: [
      'ਬੱਲੇ ਬੱਲੇ! ਸ਼ਾਵਾ ਸ਼ਾਵਾ!',
      'ਓਹ ਲੱਗ ਗਿਆ ਰੇ, ਲੱਗ ਗਿਆ!',
      'ਓਏ ਹੋਏ, ਕੀ ਨਿਸ਼ਾਨਾ ਏ! ਕਮਾਲ!',
      'ਚੱਕ ਦੇ ਫੱਟੇ! ਸਿੱਧਾ ਨਿਸ਼ਾਨੇ ਤੇ!',
      'ਤੇਰੀ ਬੈਂਡ ਵਜਾ ਦਿੱਤੀ!',
      'ਅਦਭੁਤ ਨਿਸ਼ਾਨਾ ਜੀ! ਸ਼ਾਵਾ!',
    ],
    bull: ['ਸ਼ਾਵਾ ਸ਼ਾਵਾ! ਇੱਕਦਮ ਵਿਚਕਾਰ!', 'ਬੱਲੇ ਬੱਲੇ! ਸਾਰਾ ਪਿੰਡ ਨੱਚ ਪਿਆ!', 'ਓ ਤੇਰੀ! ਅਦਭੁਤ ਨਿਸ਼ਾਨਾ ਜੀ!'],
    miss: [
      'ਓਹ, ਬੱਸ ਜ਼ਰਾ ਜਿਹਾ ਛੁੱਟ ਗਿਆ!',
      'ਕਿਤੇ ਤੇ ਨਿਗਾਹਾਂ, ਕਿਤੇ ਤੇ ਨਿਸ਼ਾਨਾ!',
      'ਓਏ, ਐਨਕ ਲਾ ਕੇ ਮਾਰ!',
      'ਓ ਤੇਰੀ! ਏਹ ਸ਼ਾਟ ਤਾਂ ਕੈਨੇਡਾ ਚਲਾ ਗਿਆ!',
    ],
    streak: ['ਮਾਰ ਇਸਨੂੰ, ਛੱਡਣਾ ਨਹੀਂ!', 'ਤੇਰੀ ਬੈਂਡ ਵਜਾ ਦਿਆਂਗਾ!', 'ਅੱਗ ਲਾ ਦਿੱਤੀ, ਅੱਗ!'],
    comboLost: ['ਓ ਤੇਰੀ! ਲੈਅ ਟੁੱਟ ਗਈ!', 'ਗੱਡੀ ਲਾਈਨ ਤੋਂ ਲਹਿ ਗਈ!'],
    balloon: ['ਗੁਬਾਰਾ ਫੱਟ ਗਿਆ! ਸੈਕਿੰਡ ਮੁਫ਼ਤ!', 'ਠਾਹ! ਸੈਕਿੰਡ ਬੋਨਸ!'],
    gold: ['ਸੋਨੇ ਦਾ ਗੁਬਾਰਾ! ਲਾਟਰੀ ਲੱਗ ਗਈ!', 'ਗੋਲਡਨ ਗੁਬਾਰਾ! ਸ਼ਾਵਾ ਸ਼ਾਵਾ!'],
    level: ['ਹੁਣ ਏਹ ਭੱਜੂ, ਫੜ ਕੇ ਦਿਖਾ!', 'ਟਾਰਗੇਟ ਨੂੰ ਵੀ ਤ੍ਰੇਲੀ ਆ ਗਈ!'],
    last10: ['ਦਸ ਸੈਕਿੰਡ ਰਹਿ ਗਏ! ਛੇਤੀ ਮਾਰ, ਛੇਤੀ!', 'ਆਖ਼ਰੀ ਦਸ ਸੈਕਿੰਡ! ਹੁਣ ਨਹੀਂ ਤਾਂ ਕਦੇ ਨਹੀਂ!'],
    end: ['ਖੇਡ ਖ਼ਤਮ, ਪੈਸਾ ਹਜ਼ਮ!', 'ਟਾਈਮ ਖ਼ਤਮ! ਕੀ ਧਮਾਲ ਪਾਇਆ!'],
    best: ['ਨਵਾਂ ਰਿਕਾਰਡ! ਬੱਲੇ ਬੱਲੇ, ਸ਼ਾਵਾ ਸ਼ਾਵਾ!', 'ਪਰਸਨਲ ਬੈਸਟ! ਅੱਜ ਤਾਂ ਪਾਰਟੀ ਬਣਦੀ ਏ!'],
  },
  en: {
    start: ['Welcome everyone, and we are under way!', 'The crowd is settled, here we go!'],
    hit: ['What a shot! Right on target!', 'Connects beautifully!', 'That is a lovely hit!', 'Another one lands!'],
    bull: ['Dead centre! Absolutely magnificent!', 'Bullseye! The crowd is on its feet!'],
    miss: ['Oh, just wide!', 'Inches away from that one!', 'Sails past! Shake it off.'],
    streak: ['Unstoppable!', 'What form!'],
    comboLost: ['And the streak is over.', 'Combo broken there.'],
    balloon: ['Balloon popped', 'Bonus time'],
    gold: ['The golden balloon!'],
    level: ['The target is on the move!'],
    last10: ['Ten seconds to go!', 'Final ten seconds!'],
    end: ['Time! What a performance', 'That is the end of the round'],
    best: ['A new personal best!'],
  },
};

export const TARGET_DESI = {
  'Hahaha, gaya bahar!': 'हाहाहा, गया बाहर!',
  'Oye, nishana kithe aa?': 'ओए, निशाना किथे आ?',
  'Bas itna hi?': 'बस इतना ही?',
  'Pakad ke dikha!': 'पकड़ के दिखा!',
  'Chal hatt!': 'चल हट्ट!',
  'Aankhan khol ke maar!': 'आँखाँ खोल के मार!',
  'Tera nishana kachcha hai!': 'तेरा निशाना कच्चा है!',
  'Kya kar raha hai yaar?': 'क्या कर रहा है यार?',
  'Oh teri, phir chook gaya!': 'ओ तेरी, फिर चूक गया!',
  'Kahin pe nigahein, kahin pe nishana!': 'कहीं पे निगाहें, कहीं पे निशाना!',
  'Chashma la de koi isko!': 'चश्मा ला दे कोई इसको!',
  'Haaye!': 'हाए!',
  'Oye!': 'ओए!',
  'Ui maa!': 'उई माँ!',
  'Haaye rabba!': 'हाए रब्बा!',
  'Dheere yaar!': 'धीरे यार!',
  'Bas kar!': 'बस कर!',
  'Maaf kar de!': 'माफ़ कर दे!',
  'Aah, mera sar!': 'आह, मेरा सर!',
  'Oh teri!': 'ओ तेरी!',
  'Lag gaya re!': 'लग गया रे!',
  'Haaye, baand baj gayi!': 'हाए, बैंड बज गई!',
  'Haaye rabba, seedha beech mein!': 'हाए रब्बा, सीधा बीच में!',
  'Tare dikh gaye!': 'तारे दिख गए!',
  'Oye, eh ki kita?!': 'ओए, एह की कीता?!',
  'Mummyyy!': 'मम्मीईई!',
  'Kamaal kar ditta!': 'कमाल कर दित्ता!',
  'Aaja! Maar ke dikha!': 'आजा! मार के दिखा!',
  'Oye, darr gaya ki?': 'ओए, डर गया की?',
  'Mainu koi nahi maar sakda!': 'मैनूँ कोई नहीं मार सकदा!',
  'Himmat hai taan maar!': 'हिम्मत है तां मार!',
};

/** The target's spoken pools: only these lines get clips. */
export const TARGET_POOLS = ['taunt', 'ouch', 'bigouch', 'hello', 'helloPhoto'];

/**
 * Gurmukhi written in Devanagari for the Hindi voices: the two blocks are laid out alike (a code
 * point 0x100 lower), ਸ਼ becomes श, tippi becomes anusvara and addak doubles the consonant after it.
 */
export function gurmukhiToDevanagari(text) {
  let out = '';
  const cs = [...text];
  for (let i = 0; i < cs.length; i++) {
    const c = cs[i].codePointAt(0);
    if (c === 0x0a71) {
      // addak: geminate the next consonant
      const next = cs[i + 1];
      if (next && next.codePointAt(0) >= 0x0a15 && next.codePointAt(0) <= 0x0a5e) {
        out += String.fromCodePoint(next.codePointAt(0) - 0x100) + '\u094d';
      }
      continue;
    }
    if (c === 0x0a70) { out += '\u0902'; continue; }
    if (c === 0x0a38 && cs[i + 1] === '\u0a3c') { out += '\u0936'; i++; continue; } // ਸ਼ is श, not स़
    if (c >= 0x0a00 && c <= 0x0a6f) { out += String.fromCodePoint(c - 0x100); continue; }
    out += cs[i];
  }
  return out;
}
