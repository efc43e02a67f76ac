// How a practice reaches us. Shown on the error card, the suspended-access screen and in help.

export const SUPPORT_PHONE_DISPLAY = '+54 11 5555-0100';
export const SUPPORT_WHATSAPP_NUMBER = '5491155550100';
export const SUPPORT_EMAIL = 'soporte@quelvo.com.ar';

export const SUPPORT_WHATSAPP_URL = `https://wa.me/${SUPPORT_WHATSAPP_NUMBER}`;
export const SUPPORT_MAIL_URL = `mailto:${SUPPORT_EMAIL}`;
