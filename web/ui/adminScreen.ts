// What the frame hands every administration screen: the practice, and who is signed in
// ("Usuarios" needs it). Kept here so the screens never import the frame that loads them.

export interface AdminScreenProps {
  orgId: string;
  uid: string;
}
