-- Arrest types with their base paper type: A arrest, N notice to appear or
-- summons, W warrant, D detention only, T traffic citation, C civil citation.
INSERT INTO CfgArrestType (UNIQUEKEY, ArrestType, BasePaperType, Description) VALUES
    ('0ABOTjjyGp4cJUw5vPCnmB', 'A', 'A', 'Adult Arrest - On View'),
    ('0BhjBSriU0ym{UZPHObq47', 'B', 'A', 'Arrest on Probable Cause - Booked'),
    ('2nmKjRTnF3Y{bCp|RqlOxr', 'K', 'A', 'Juvenile Taken into Custody'),
    ('0uWwxFoi5iKvhphqwcyjVr', 'N', 'N', 'Notice to Appear'),
    ('3k8lvawxOWfWd5xmhxOPt9', 'S', 'N', 'Summons'),
    ('0UyiHGSuWcyPForTWSHPtG', 'J', 'N', 'Juvenile Notice to Appear'),
    ('3Ii6QmF9XGCugtl{t7jXLz', 'W', 'W', 'Arrest Warrant Served'),
    ('2prlL8JnnykXDNSv2O3vXI', 'R', 'W', 'Capias/Pick-up Order Served'),
    ('0DKQVE2jDLDHuYA|PD4yYo', 'F', 'W', 'Fugitive Warrant - Out of County'),
    ('3hc|47yzKgJ5pFRw1JwJn8', 'D', 'D', 'Detained - Released Without Charges'),
    ('3CBxosw6eVS2tow1qkZQuH', 'H', 'D', 'Courtesy Hold for Other Agency'),
    ('2c45l66rRXXW86NV1TGUvV', 'T', 'T', 'Uniform Traffic Citation'),
    ('2ZTgknpYPuHZ3jYN6LIG24', 'U', 'T', 'Uniform Boating Citation'),
    ('1xlYI1kEckfXtQgHkvLnsQ', 'C', 'C', 'Juvenile Civil Citation'),
    ('1H7vOWxu|GA2m8GWfWbtcF', 'V', 'C', 'Civil Infraction/Ordinance Citation');
